object Root: TFuzzComponent
  Caption = 'Comunica'#231#245'es' +
    ' do ECF'
  Number = -42
  Big = $7FFFFFFFFF
  Flag = True
  Ratio = 1.5E2
  Color = clRed
  Kind = fkThird
  Buddy = Child
  OnClick = Click
  Part.Kinds = [fkFirst, fkThird]
  Part.Data = {
    0102030405FF}
  Part.Numbers = (
    1
    2
    3)
  Lines.Strings = (
    'one'
    'two')
  Items = <
    item
      Text = 'first'
      Value = 1
    end
    item
      Text = 'second'
    end>
  object Child: TFuzzComponent
    Color = $0097FFFF
    object GrandChild: TFuzzComponent
      Caption = ''
    end
  end
end
