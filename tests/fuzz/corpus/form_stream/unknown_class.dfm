object Root: TFuzzComponent
  object X: TMissing
  end
end
