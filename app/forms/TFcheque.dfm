object Fcheque: TFcheque
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Impressão de Cheque'
  ClientHeight = 348
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  object ShCheque: TShape
    Left = 8
    Top = 8
    Width = 624
    Height = 232
    Brush.Color = 14217471
    Pen.Color = clGray
    Shape = stRoundRect
  end
  object LbValorNumerico: TLabel
    Left = 472
    Top = 19
    Caption = '1.234.567,89'
    Transparent = True
    Font.Height = -13
    Font.Style = [fsBold]
    ParentFont = False
  end
  object LbExtenso1: TLabel
    Left = 104
    Top = 60
    Caption = 'HUM MILHÃO E DUZENTOS E TRINTA E QUATRO MIL E QUINHETOS E '
    Transparent = True
  end
  object LbExtenso2: TLabel
    Left = 104
    Top = 88
    Caption = 'SESSENTA E SETE REAIS E OITENTA E NOVE CENTAVOS'
    Transparent = True
  end
  object LbFavorecido: TLabel
    Left = 104
    Top = 120
    Caption = 'KOLVANTA S/A'
    Transparent = True
  end
  object LbLinhaCidadeData: TLabel
    Left = 20
    Top = 182
    Caption = 'Linha da cidade e data -->>'
    Transparent = True
  end
  object LbCidadeData: TLabel
    Left = 232
    Top = 182
    Caption = 'BRASIL          , 01 de          JANEIRO    de        1999'
    Transparent = True
  end
  object BvAssinatura: TBevel
    Left = 420
    Top = 206
    Width = 190
    Height = 2
    Shape = bsTopLine
  end
  object LbAssinatura: TLabel
    Left = 490
    Top = 212
    Caption = 'FERRINAX'
    Transparent = True
    Font.Style = [fsBold]
    ParentFont = False
  end
  object LbLegenda: TLabel
    Left = 20
    Top = 214
    Caption = 'L = Linha   C = Coluna'
    Transparent = True
  end
  object LbTagColValNum: TLabel
    Left = 432
    Top = 20
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColValNum: TMaskEdit
    Left = 444
    Top = 16
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 4
  end
  object LbTagColExt1: TLabel
    Left = 64
    Top = 60
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColExt1: TMaskEdit
    Left = 76
    Top = 56
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 5
  end
  object LbTagColExt2: TLabel
    Left = 64
    Top = 88
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColExt2: TMaskEdit
    Left = 76
    Top = 84
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 6
  end
  object LbTagColFav: TLabel
    Left = 64
    Top = 120
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColFav: TMaskEdit
    Left = 76
    Top = 116
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 7
  end
  object LbTagColCid: TLabel
    Left = 220
    Top = 154
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColCid: TMaskEdit
    Left = 232
    Top = 150
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 8
  end
  object LbTagColDia: TLabel
    Left = 314
    Top = 154
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColDia: TMaskEdit
    Left = 326
    Top = 150
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 9
  end
  object LbTagColMes: TLabel
    Left = 418
    Top = 154
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColMes: TMaskEdit
    Left = 430
    Top = 150
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 10
  end
  object LbTagColAno: TLabel
    Left = 542
    Top = 154
    Caption = 'C'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeColAno: TMaskEdit
    Left = 554
    Top = 150
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 11
  end
  object LbTagLinValNum: TLabel
    Left = 20
    Top = 20
    Caption = 'L'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeLinValNum: TMaskEdit
    Left = 32
    Top = 16
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 12
  end
  object LbTagLinExt1: TLabel
    Left = 20
    Top = 60
    Caption = 'L'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeLinExt1: TMaskEdit
    Left = 32
    Top = 56
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 13
  end
  object LbTagLinExt2: TLabel
    Left = 20
    Top = 88
    Caption = 'L'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeLinExt2: TMaskEdit
    Left = 32
    Top = 84
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 14
  end
  object LbTagLinFav: TLabel
    Left = 20
    Top = 120
    Caption = 'L'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeLinFav: TMaskEdit
    Left = 32
    Top = 116
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 15
  end
  object LbTagLinCidData: TLabel
    Left = 188
    Top = 182
    Caption = 'L'
    Transparent = True
    Font.Color = clGray
    ParentFont = False
  end
  object MeLinCidData: TMaskEdit
    Left = 198
    Top = 178
    Width = 22
    Height = 21
    EditMask = '99'
    MaxLength = 2
    TabOrder = 16
  end
  object LbNumeroBanco: TLabel
    Left = 8
    Top = 250
    Caption = 'NÚMERO DO BANCO'
    Transparent = True
    Font.Style = [fsBold]
    ParentFont = False
  end
  object MeNumCheque: TMaskEdit
    Left = 8
    Top = 266
    Width = 48
    Height = 21
    MaxLength = 3
    TabOrder = 0
    Text = '001'
    OnExit = MeNumChequeExit
    OnKeyPress = MeNumChequeKeyPress
    OnKeyUp = MeNumChequeKeyUp
  end
  object BtBuscaCheque: TButton
    Left = 72
    Top = 264
    Width = 130
    Height = 25
    Caption = 'BUSCAR LAYOUT'
    TabOrder = 1
    OnClick = BtBuscaChequeClick
  end
  object BtSalvaLayout: TButton
    Left = 212
    Top = 264
    Width = 130
    Height = 25
    Caption = 'SALVAR LAYOUT'
    TabOrder = 2
    OnClick = BtSalvaLayoutClick
  end
  object BtImpCheque: TButton
    Left = 352
    Top = 264
    Width = 130
    Height = 25
    Caption = 'IMPRIMIR CHEQUE'
    Enabled = False
    TabOrder = 3
    OnClick = BtImpChequeClick
  end
  object LbRotuloModelo: TLabel
    Left = 8
    Top = 304
    Caption = 'ECF modelo :'
    Transparent = True
  end
  object LbModelo2: TLabel
    Left = 210
    Top = 304
    Caption = ''
    Transparent = True
    Font.Style = [fsBold]
    ParentFont = False
  end
  object LbRotuloModeloCheque: TLabel
    Left = 8
    Top = 324
    Caption = 'Cheque compatível com o modelo :'
    Transparent = True
  end
  object LbModeloCheque2: TLabel
    Left = 210
    Top = 324
    Caption = ''
    Transparent = True
    Font.Style = [fsBold]
    ParentFont = False
  end
end
