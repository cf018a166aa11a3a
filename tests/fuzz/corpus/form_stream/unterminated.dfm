object Root: TFuzzComponent
  Caption = 'unterminated
end
