object Fcheque: TFcheque
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Impressão de Cheque'
  ClientHeight = 420
  ClientWidth = 640
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
end
