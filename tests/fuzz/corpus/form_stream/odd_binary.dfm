object Root: TFuzzComponent
  Part.Data = {ABC}
end
