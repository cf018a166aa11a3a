object Root: TFuzzComponent
  object A: TFuzzComponent
  end
  object A: TFuzzComponent
  end
end
