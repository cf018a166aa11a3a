object Root: TFuzzComponent
  Nope = 1
end
