object TestForm: TTestForm
  Left = 10
  Caption = 'Memória'
end
