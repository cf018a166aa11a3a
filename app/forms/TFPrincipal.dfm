object FPrincipal: TFPrincipal
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Ferrinax2'
  ClientHeight = 549
  ClientWidth = 733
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
  object ImgBgPrincipal: TImage
    Left = 0
    Top = 0
    Width = 733
    Height = 550
  end
  object LbAplicativo: TLabel
    Left = 16
    Top = 14
    Caption = 'Aplicativo de manutenção – NÃO FISCAL!'
    Font.Color = clNavy
    Font.Height = -16
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object sPanel1: TsPanel
    Left = 16
    Top = 64
    Width = 228
    Height = 156
    TabOrder = 0
    SkinData.SkinSection = 'PANEL'
    object ImgLocalizar: TsButton
      Left = 12
      Top = 14
      Width = 204
      Height = 38
      Caption = 'Localizar Impressora'
      OnClick = ImgLocalizarClick
      TabOrder = 0
      SkinData.SkinSection = 'BUTTON'
    end
    object BtInstalaUSB: TsBitBtn
      Left = 12
      Top = 58
      Width = 204
      Height = 38
      Caption = 'Instalar Driver USB'
      OnClick = BtInstalaUSBClick
      TabOrder = 1
      SkinData.SkinSection = 'BUTTON'
    end
    object ImgSair: TsBitBtn
      Left = 12
      Top = 102
      Width = 204
      Height = 38
      Caption = 'Sair do Programa'
      OnClick = ImgSairClick
      TabOrder = 2
      SkinData.SkinSection = 'BUTTON'
    end
  end
  object sPanel2: TsPanel
    Left = 260
    Top = 64
    Width = 457
    Height = 156
    TabOrder = 1
    SkinData.SkinSection = 'PANEL'
    object ImgVerificaStatus: TsBitBtn
      Left = 12
      Top = 14
      Width = 210
      Height = 38
      Caption = 'Estado Atual do ECF'
      OnClick = ImgVerificaStatusClick
      Enabled = False
      TabOrder = 0
      SkinData.SkinSection = 'BUTTON'
    end
    object ImgDadosMFD: TsBitBtn
      Left = 12
      Top = 58
      Width = 210
      Height = 38
      Caption = 'Dados da MFD'
      OnClick = ImgDadosMFDClick
      Enabled = False
      TabOrder = 1
      SkinData.SkinSection = 'BUTTON'
    end
    object ImgComandos: TsBitBtn
      Left = 12
      Top = 102
      Width = 210
      Height = 38
      Caption = 'Comandos Adicionais'
      OnClick = ImgComandosClick
      Enabled = False
      TabOrder = 2
      SkinData.SkinSection = 'BUTTON'
    end
    object ImgRelFiscal: TsButton
      Left = 235
      Top = 14
      Width = 210
      Height = 38
      Caption = 'Relatórios Fiscais'
      OnClick = ImgRelFiscalClick
      Enabled = False
      TabOrder = 3
      SkinData.SkinSection = 'BUTTON'
    end
    object ImgConfig: TsBitBtn
      Left = 235
      Top = 58
      Width = 210
      Height = 38
      Caption = 'Configurações'
      OnClick = ImgConfigClick
      Enabled = False
      TabOrder = 4
      SkinData.SkinSection = 'BUTTON'
    end
  end
  object PnImpressora: TPanel
    Left = 0
    Top = 374
    Width = 733
    Height = 175
    BevelOuter = bvNone
    Color = 4204560
    ParentBackground = False
    TabOrder = 2
    object IMG_ECF: TImage
      Left = 6
      Top = 6
      Width = 120
      Height = 120
      Cursor = crHandPoint
      Center = True
      Visible = False
      OnClick = IMG_ECFClick
    end
    object LbRotulo1: TLabel
      Left = 130
      Top = 6
      Caption = 'Modelo:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbModelo: TLabel
      Left = 252
      Top = 6
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Font.Color = clWhite
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object LbRotulo2: TLabel
      Left = 130
      Top = 22
      Caption = 'Nº de Série:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbNumeroSerie: TLabel
      Left = 252
      Top = 22
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clRed
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo3: TLabel
      Left = 130
      Top = 38
      Caption = 'Versão:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbVersao: TLabel
      Left = 252
      Top = 38
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clRed
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo4: TLabel
      Left = 130
      Top = 54
      Caption = 'Reduções Restantes:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbZRestante: TLabel
      Left = 252
      Top = 54
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clRed
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo5: TLabel
      Left = 130
      Top = 70
      Caption = 'Última Redução:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbDataUltimaReducao: TLabel
      Left = 252
      Top = 70
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clYellow
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo6: TLabel
      Left = 130
      Top = 86
      Caption = 'Último Doc. MFD:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbDataUltimoDocMFD: TLabel
      Left = 252
      Top = 86
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clRed
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo7: TLabel
      Left = 130
      Top = 102
      Caption = 'Porta:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbPorta: TLabel
      Left = 252
      Top = 102
      Caption = ''
      AutoSize = False
      Width = 164
      Height = 15
      Color = clRed
      Font.Color = clWhite
      ParentColor = False
      Transparent = True
      Font.Style = [fsBold]
    end
    object LbRotulo8: TLabel
      Left = 130
      Top = 118
      Caption = 'MFD Livre:'
      AutoSize = False
      Width = 120
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object GMFD: TsGauge
      Left = 252
      Top = 117
      Width = 156
      Height = 15
      BackColor = clRed
      ForeColor = clOlive
      Progress = 0
      Suffix = '%'
      SkinData.SkinSection = 'GAUGE'
    end
    object LbVersaoDll: TLabel
      Left = 6
      Top = 129
      Caption = 'Kolvfi32 V.:'
      AutoSize = False
      Width = 124
      Height = 15
      Font.Color = clWhite
      ParentFont = False
      Transparent = True
    end
    object LbRetornoExtendido: TLabel
      Left = 420
      Top = 4
      Caption = 'Retorno Extendido'
      Font.Color = clWhite
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object LedFimPapel: TPanel
      Left = 420
      Top = 20
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 2
    end
    object LbLed1: TLabel
      Left = 420
      Top = 34
      Caption = 'Fim de Papel'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedPoucoPapel: TPanel
      Left = 498
      Top = 20
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 3
    end
    object LbLed2: TLabel
      Left = 498
      Top = 34
      Caption = 'Pouco Papel'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedErroRelogio: TPanel
      Left = 576
      Top = 20
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 4
    end
    object LbLed3: TLabel
      Left = 576
      Top = 34
      Caption = 'Erro Relógio'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedEcfErro: TPanel
      Left = 654
      Top = 20
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 5
    end
    object LbLed4: TLabel
      Left = 654
      Top = 34
      Caption = 'ECF em Erro'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCmdSemESC: TPanel
      Left = 420
      Top = 46
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 6
    end
    object LbLed5: TLabel
      Left = 420
      Top = 60
      Caption = 'Cmd sem ESC'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCmdInexist: TPanel
      Left = 498
      Top = 46
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 7
    end
    object LbLed6: TLabel
      Left = 498
      Top = 60
      Caption = 'Cmd Inexist.'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCupomAberto: TPanel
      Left = 576
      Top = 46
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 8
    end
    object LbLed7: TLabel
      Left = 576
      Top = 60
      Caption = 'Cupom Aberto'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedPAramInvalido: TPanel
      Left = 654
      Top = 46
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 9
    end
    object LbLed8: TLabel
      Left = 654
      Top = 60
      Caption = 'Parâm. Inválido'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedTipoParamentro: TPanel
      Left = 420
      Top = 72
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 10
    end
    object LbLed9: TLabel
      Left = 420
      Top = 86
      Caption = 'Tipo Parâmetro'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedMfLotada: TPanel
      Left = 498
      Top = 72
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 11
    end
    object LbLed10: TLabel
      Left = 498
      Top = 86
      Caption = 'MF Lotada'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedErroCmos: TPanel
      Left = 576
      Top = 72
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 12
    end
    object LbLed11: TLabel
      Left = 576
      Top = 86
      Caption = 'Erro CMOS'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedAliqNaoProg: TPanel
      Left = 654
      Top = 72
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 13
    end
    object LbLed12: TLabel
      Left = 654
      Top = 86
      Caption = 'Alíq. não Prog.'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedAliqEsgotada: TPanel
      Left = 420
      Top = 98
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 14
    end
    object LbLed13: TLabel
      Left = 420
      Top = 112
      Caption = 'Alíq. Esgotada'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCancelNaoPerm: TPanel
      Left = 498
      Top = 98
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 15
    end
    object LbLed14: TLabel
      Left = 498
      Top = 112
      Caption = 'Canc. não Perm.'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCnpjIe: TPanel
      Left = 576
      Top = 98
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 16
    end
    object LbLed15: TLabel
      Left = 576
      Top = 112
      Caption = 'CNPJ / IE'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object LedCmdNaoExec: TPanel
      Left = 654
      Top = 98
      Width = 31
      Height = 13
      BevelOuter = bvLowered
      Color = clBtnFace
      ParentBackground = False
      TabOrder = 17
    end
    object LbLed16: TLabel
      Left = 654
      Top = 112
      Caption = 'Cmd não Exec.'
      AutoSize = False
      Width = 77
      Height = 12
      Font.Color = clWhite
      Font.Height = -9
      ParentFont = False
      Transparent = True
    end
    object MemoSt3: TMemo
      Left = 472
      Top = 126
      Width = 255
      Height = 48
      Color = clSilver
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      Lines.Strings = (
        'Comunicações')
      ParentFont = False
      ReadOnly = True
      TabOrder = 18
    end
    object AnimeECF: TAnimate
      Left = 6
      Top = 145
      Width = 137
      Height = 28
    end
    object LbStatus: TLabel
      Left = 148
      Top = 135
      Caption = 'Status'
      AutoSize = False
      Width = 252
      Height = 15
      Font.Color = clWhite
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object GStatus: TsGauge
      Left = 148
      Top = 153
      Width = 150
      Height = 14
      BackColor = clWhite
      ForeColor = clNavy
      Progress = 0
      Suffix = '%'
      SkinData.SkinSection = 'GAUGE'
    end
    object BtMenuPrincipal: TsBitBtn
      Left = 306
      Top = 146
      Width = 160
      Height = 28
      Caption = 'Mostrar o Menu Principal'
      OnClick = BtMenuPrincipalClick
      TabOrder = 19
      SkinData.SkinSection = 'BUTTON'
    end
  end
  object MediaPlayer1: TMediaPlayer
    Left = 0
    Top = 0
    Width = 253
    Height = 30
    Visible = False
    TabOrder = 20
  end
  object PnConfig: TPanel
    Left = 0
    Top = 0
    Width = 733
    Height = 377
    BevelOuter = bvNone
    TabOrder = 21
    Visible = False
    object ImgBgConfig: TImage
      Left = 0
      Top = 0
      Width = 733
      Height = 377
      Stretch = True
    end
    object LbTituloConfig1: TLabel
      Left = 8
      Top = 8
      Caption = 'Formas de Pagamento'
      AutoSize = False
      Width = 175
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object MemoFormaPagtos: TMemo
      Left = 8
      Top = 26
      Width = 175
      Height = 236
      Color = clSilver
      ScrollBars = ssVertical
      TabOrder = 0
    end
    object LbTituloConfig2: TLabel
      Left = 188
      Top = 8
      Caption = 'Alíquotas'
      AutoSize = False
      Width = 175
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object MemoAliquota: TMemo
      Left = 188
      Top = 26
      Width = 175
      Height = 236
      Color = clSilver
      ScrollBars = ssVertical
      TabOrder = 0
    end
    object LbTituloConfig3: TLabel
      Left = 368
      Top = 8
      Caption = 'Comprovantes Não Fiscais'
      AutoSize = False
      Width = 175
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object MemoCNF: TMemo
      Left = 368
      Top = 26
      Width = 175
      Height = 236
      Color = clSilver
      ScrollBars = ssVertical
      TabOrder = 0
    end
    object LbTituloConfig4: TLabel
      Left = 548
      Top = 8
      Caption = 'Relatórios Gerenciais'
      AutoSize = False
      Width = 175
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object MemoRelGerencial: TMemo
      Left = 548
      Top = 26
      Width = 175
      Height = 236
      Color = clSilver
      ScrollBars = ssVertical
      TabOrder = 0
    end
    object EdFormaPagamento: TEdit
      Left = 8
      Top = 268
      Width = 175
      Height = 21
      MaxLength = 16
      TabOrder = 1
    end
    object CbVincula: TCheckBox
      Left = 8
      Top = 298
      Width = 60
      Height = 17
      Caption = 'Vinc'
      Checked = True
      State = cbChecked
      TabOrder = 2
    end
    object BtFormaPagamento: TButton
      Left = 100
      Top = 294
      Width = 83
      Height = 25
      Caption = 'Cadastrar'
      OnClick = BtFormaPagamentoClick
      TabOrder = 3
    end
    object MeAliquota: TMaskEdit
      Left = 188
      Top = 268
      Width = 80
      Height = 21
      EditMask = '99,99%;1;_'
      MaxLength = 6
      TabOrder = 4
      Text = '  ,  %'
      OnKeyUp = MeAliquotaKeyUp
    end
    object RbICMS: TRadioButton
      Left = 188
      Top = 296
      Width = 90
      Height = 17
      Caption = 'Tipo ICMS'
      Checked = True
      TabOrder = 5
    end
    object RbServico: TRadioButton
      Left = 188
      Top = 316
      Width = 90
      Height = 17
      Caption = 'Tipo ISS'
      TabOrder = 6
    end
    object BtAliquota: TButton
      Left = 280
      Top = 294
      Width = 83
      Height = 25
      Caption = 'Cadastrar'
      OnClick = BtAliquotaClick
      TabOrder = 7
    end
    object EdCNFV: TEdit
      Left = 368
      Top = 268
      Width = 175
      Height = 21
      MaxLength = 19
      TabOrder = 8
    end
    object CbIndiceCNFV: TComboBox
      Left = 368
      Top = 296
      Width = 60
      Height = 21
      Style = csDropDownList
      ItemHeight = 13
      TabOrder = 9
    end
    object BtCNFV: TButton
      Left = 460
      Top = 294
      Width = 83
      Height = 25
      Caption = 'Cadastrar'
      OnClick = BtCNFVClick
      TabOrder = 10
    end
    object EdRelGerencial: TEdit
      Left = 548
      Top = 268
      Width = 175
      Height = 21
      MaxLength = 17
      TabOrder = 11
    end
    object CbIndiceRelGerencial: TComboBox
      Left = 548
      Top = 296
      Width = 60
      Height = 21
      Style = csDropDownList
      ItemHeight = 13
      Items.Strings = (
        '02'
        '03'
        '04'
        '05'
        '06'
        '07'
        '08'
        '09'
        '10'
        '11'
        '12'
        '13'
        '14'
        '15'
        '16'
        '17'
        '18'
        '19'
        '20'
        '21'
        '22'
        '23'
        '24'
        '25'
        '26'
        '27'
        '28'
        '29'
        '30')
      TabOrder = 12
    end
    object BtRelGerencial: TButton
      Left = 640
      Top = 294
      Width = 83
      Height = 25
      Caption = 'Cadastrar'
      OnClick = BtRelGerencialClick
      TabOrder = 13
    end
  end
  object PnRelFiscal: TPanel
    Left = 0
    Top = 0
    Width = 733
    Height = 377
    BevelOuter = bvNone
    TabOrder = 22
    Visible = False
    object ImgBgRelFiscal: TImage
      Left = 0
      Top = 0
      Width = 733
      Height = 377
      Stretch = True
    end
    object GbRelX: TGroupBox
      Left = 8
      Top = 8
      Width = 140
      Height = 112
      Caption = 'Leitura X'
      TabOrder = 0
      object RbRelXECF: TRadioButton
        Left = 10
        Top = 18
        Width = 120
        Height = 17
        Caption = 'Imprimir'
        Checked = True
        TabOrder = 0
      end
      object RbRelXSerial: TRadioButton
        Left = 10
        Top = 36
        Width = 120
        Height = 17
        Caption = 'Visualizar'
        TabOrder = 1
      end
      object RbRelXBaixar: TRadioButton
        Left = 10
        Top = 54
        Width = 120
        Height = 17
        Caption = 'Salvar'
        TabOrder = 2
      end
      object BtRelX: TButton
        Left = 10
        Top = 78
        Width = 120
        Height = 25
        Caption = 'Leitura X'
        OnClick = BtRelXClick
        TabOrder = 3
      end
    end
    object GbReducao: TGroupBox
      Left = 156
      Top = 8
      Width = 214
      Height = 112
      Caption = 'Redução Z'
      TabOrder = 1
      object CbAjustaZ: TCheckBox
        Left = 8
        Top = 24
        Width = 202
        Height = 17
        Caption = 'Ajusta Relógio Até +/- 5 Minutos'
        TabOrder = 0
      end
      object BtReducao: TButton
        Left = 10
        Top = 78
        Width = 130
        Height = 25
        Caption = 'Redução Z'
        OnClick = BtReducaoClick
        TabOrder = 1
      end
    end
    object GbMemoriaFiscal: TGroupBox
      Left = 8
      Top = 128
      Width = 362
      Height = 241
      Caption = 'Memória Fiscal'
      Font.Color = clNavy
      ParentFont = False
      TabOrder = 2
      object RbMfData: TRadioButton
        Left = 10
        Top = 20
        Width = 120
        Height = 17
        Caption = 'MF Por Data'
        TabOrder = 0
        OnClick = RbMfDataClick
      end
      object RbMfZ: TRadioButton
        Left = 10
        Top = 40
        Width = 120
        Height = 17
        Caption = 'MF Por ''Z'''
        TabOrder = 1
        OnClick = RbMfZClick
      end
      object RbMF30dias: TRadioButton
        Left = 10
        Top = 60
        Width = 120
        Height = 17
        Caption = '30 Dias'
        TabOrder = 2
        OnClick = RbMF30diasClick
      end
      object CbMfSimplificada: TCheckBox
        Left = 10
        Top = 86
        Width = 120
        Height = 17
        Caption = 'Simplificada'
        TabOrder = 3
      end
      object LbMfInicial: TLabel
        Left = 180
        Top = 22
        Caption = 'Inicial'
      end
      object LbMfFinal: TLabel
        Left = 180
        Top = 52
        Caption = 'Final'
      end
      object MeMFInicial: TMaskEdit
        Left = 230
        Top = 18
        Width = 100
        Height = 21
        Enabled = False
        TabOrder = 4
        OnExit = MeMFInicialExit
        OnKeyPress = MeMFInicialKeyPress
        OnKeyUp = MeMFInicialKeyUp
      end
      object MeMfFinal: TMaskEdit
        Left = 230
        Top = 48
        Width = 100
        Height = 21
        Enabled = False
        TabOrder = 5
        OnExit = MeMfFinalExit
        OnKeyPress = MeMfFinalKeyPress
        OnKeyUp = MeMfFinalKeyUp
      end
      object GbSaidaMF: TGroupBox
        Left = 10
        Top = 112
        Width = 160
        Height = 90
        Caption = 'Saída'
        TabOrder = 6
        object RbRelMFECF: TRadioButton
          Left = 10
          Top = 18
          Width = 120
          Height = 17
          Caption = 'Imprimir'
          Checked = True
          TabOrder = 0
        end
        object RbRelMFSerial: TRadioButton
          Left = 10
          Top = 40
          Width = 120
          Height = 17
          Caption = 'Visualizar'
          TabOrder = 1
        end
        object RbRelMfBaixar: TRadioButton
          Left = 10
          Top = 62
          Width = 120
          Height = 17
          Caption = 'Salvar'
          TabOrder = 2
        end
      end
      object BtMF: TButton
        Left = 180
        Top = 150
        Width = 150
        Height = 25
        Caption = 'Leitura da MF'
        OnClick = BtMFClick
        TabOrder = 7
      end
    end
    object MemoRelFiscal: TMemo
      Left = 378
      Top = 8
      Width = 347
      Height = 361
      Font.Charset = ANSI_CHARSET
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'Courier New'
      Font.Style = []
      ParentFont = False
      ReadOnly = True
      ScrollBars = ssBoth
      TabOrder = 3
      WordWrap = False
    end
  end
  object PnComandos: TPanel
    Left = 0
    Top = 0
    Width = 733
    Height = 377
    BevelOuter = bvNone
    TabOrder = 23
    Visible = False
    object ImgBgPnComandos: TImage
      Left = 0
      Top = 0
      Width = 733
      Height = 377
      Stretch = True
    end
    object BtCancelaCupom: TButton
      Left = 8
      Top = 8
      Width = 190
      Height = 28
      Caption = '  Cancela Cupom'
      OnClick = BtCancelaCupomClick
      TabOrder = 0
    end
    object BtAcionaGaveta: TButton
      Left = 8
      Top = 40
      Width = 190
      Height = 28
      Caption = '   Abre Gaveta'
      OnClick = BtAcionaGavetaClick
      TabOrder = 1
    end
    object BtEstadoGaveta: TButton
      Left = 8
      Top = 72
      Width = 190
      Height = 28
      Caption = '  Estado Gaveta'
      OnClick = BtEstadoGavetaClick
      TabOrder = 2
    end
    object BtFechaGerencial: TButton
      Left = 8
      Top = 104
      Width = 190
      Height = 28
      Caption = 'Fecha Rel Gerencial'
      OnClick = BtFechaGerencialClick
      TabOrder = 3
    end
    object BtCancelaCNF: TButton
      Left = 8
      Top = 136
      Width = 190
      Height = 28
      Caption = '  Cancela CNF'
      OnClick = BtCancelaCNFClick
      TabOrder = 4
    end
    object BtTesteGuilhotina: TButton
      Left = 8
      Top = 180
      Width = 190
      Height = 28
      Caption = 'Teste de Guilhotina'
      OnClick = BtTesteGuilhotinaClick
      TabOrder = 5
    end
    object LbNumeroVezes: TLabel
      Left = 8
      Top = 216
      Caption = 'Número de Vezes'
      Font.Color = clNavy
      ParentFont = False
      Transparent = True
    end
    object CbTesteGuilhotina: TComboBox
      Left = 118
      Top = 212
      Width = 80
      Height = 21
      Style = csDropDownList
      ItemHeight = 13
      TabOrder = 6
    end
    object BtComparaRelogio: TButton
      Left = 216
      Top = 8
      Width = 190
      Height = 28
      Caption = 'Comparar Relógio'
      OnClick = BtComparaRelogioClick
      TabOrder = 7
    end
    object LbEcf: TLabel
      Left = 216
      Top = 42
      Caption = 'ECF :'
      Font.Color = clNavy
      ParentFont = False
      Transparent = True
    end
    object LbRelogioECF: TLabel
      Left = 256
      Top = 42
      Caption = ''
      AutoSize = False
      Width = 150
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object LbCpu: TLabel
      Left = 216
      Top = 60
      Caption = 'CPU :'
      Font.Color = clNavy
      ParentFont = False
      Transparent = True
    end
    object LbRelogioPC: TLabel
      Left = 256
      Top = 60
      Caption = ''
      AutoSize = False
      Width = 150
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object BtHoraVerao: TButton
      Left = 216
      Top = 88
      Width = 190
      Height = 28
      Caption = '   Horário Verão'
      OnClick = BtHoraVeraoClick
      TabOrder = 8
    end
    object CbAtivaTimer: TCheckBox
      Left = 216
      Top = 122
      Width = 190
      Height = 17
      Caption = 'Executar Após 1 Hora'
      Enabled = False
      TabOrder = 9
    end
    object LbStatusHorarioVerao: TLabel
      Left = 216
      Top = 146
      Caption = 'STATUS HV'
      AutoSize = False
      Width = 190
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object LbAvisoVerao1: TLabel
      Left = 216
      Top = 166
      Caption = 'O Comando de Horário de Verão'
      Font.Color = clNavy
      ParentFont = False
      Transparent = True
    end
    object LbAvisoVerao2: TLabel
      Left = 216
      Top = 182
      Caption = 'Aguardar 1 Hora Para Executar'
      Font.Color = clNavy
      ParentFont = False
      Transparent = True
    end
    object LbTimerRegressivo: TLabel
      Left = 216
      Top = 200
      Caption = '00:00:00'
      AutoSize = False
      Width = 80
      Height = 16
      Alignment = taCenter
      Color = clYellow
      Font.Color = clBlack
      Font.Height = -13
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
      Transparent = False
    end
    object GbEspacamento: TGroupBox
      Left = 424
      Top = 8
      Width = 301
      Height = 76
      Caption = 'Espaçamento'
      Font.Color = clNavy
      ParentFont = False
      TabOrder = 10
      object RbEntreLinha: TRadioButton
        Left = 10
        Top = 20
        Width = 80
        Height = 17
        Caption = 'Linhas'
        TabOrder = 0
      end
      object RbEntreCupom: TRadioButton
        Left = 100
        Top = 20
        Width = 80
        Height = 17
        Caption = 'Cupons'
        TabOrder = 1
      end
      object CbEspacamento: TComboBox
        Left = 10
        Top = 44
        Width = 90
        Height = 21
        Style = csDropDownList
        ItemHeight = 13
        TabOrder = 2
      end
      object BtEspacamento: TButton
        Left = 190
        Top = 42
        Width = 100
        Height = 25
        Caption = 'Enviar'
        OnClick = BtEspacamentoClick
        TabOrder = 3
      end
    end
    object LbGuilhotina: TLabel
      Left = 424
      Top = 94
      Caption = 'Guilhotina'
      AutoSize = False
      Width = 175
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object CbGuilhotina: TComboBox
      Left = 424
      Top = 110
      Width = 190
      Height = 21
      Style = csDropDownList
      ItemHeight = 13
      TabOrder = 11
      Items.Strings = (
        'ATIVA CORTE TOTAL'
        'DESATIVA CORTE TOTAL'
        'ATIVA GUILHOTINA'
        'DESATIVA GUILHOTINA')
    end
    object BtConfGuilhotina: TButton
      Left = 625
      Top = 108
      Width = 100
      Height = 25
      Caption = 'Configurar'
      OnClick = BtConfGuilhotinaClick
      TabOrder = 12
    end
    object GbCheque: TGroupBox
      Left = 424
      Top = 144
      Width = 301
      Height = 150
      Caption = 'Cheque'
      TabOrder = 13
      object LbModeloCheque: TLabel
        Left = 10
        Top = 18
        Caption = 'MODELO :'
        AutoSize = False
        Width = 280
        Height = 13
      end
      object LbUsarComando: TLabel
        Left = 10
        Top = 36
        Caption = 'Usar Comando da RQ:'
      end
      object RbModeloSefra: TRadioButton
        Left = 10
        Top = 54
        Width = 200
        Height = 17
        Caption = 'Sefra TH FI'
        Enabled = False
        TabOrder = 0
        OnClick = RbModeloChequeClick
      end
      object RbModeloHorskQuimo: TRadioButton
        Left = 10
        Top = 72
        Width = 200
        Height = 17
        Caption = 'Horsk/Quimo TH FI'
        Enabled = False
        TabOrder = 1
        OnClick = RbModeloChequeClick
      end
      object RbModeloJelvo: TRadioButton
        Left = 10
        Top = 90
        Width = 200
        Height = 17
        Caption = 'Jelvo TH FI'
        Enabled = False
        TabOrder = 2
        OnClick = RbModeloChequeClick
      end
      object BtImprimeCheque: TButton
        Left = 10
        Top = 114
        Width = 150
        Height = 25
        Caption = 'imprimir Cheque'
        OnClick = BtImprimeChequeClick
        TabOrder = 3
      end
    end
  end
  object PnMFD: TPanel
    Left = 0
    Top = 0
    Width = 733
    Height = 377
    BevelOuter = bvNone
    TabOrder = 24
    Visible = False
    object ImgBgMFD: TImage
      Left = 0
      Top = 0
      Width = 733
      Height = 377
      Stretch = True
    end
    object GbIntervaloMfd: TGroupBox
      Left = 8
      Top = 8
      Width = 340
      Height = 100
      Caption = 'Intervalo'
      TabOrder = 0
      object RbMfdData: TRadioButton
        Left = 10
        Top = 20
        Width = 150
        Height = 17
        Caption = 'Intervalo de Datas'
        TabOrder = 0
        OnClick = RbMfdDataClick
      end
      object RbMfdCoo: TRadioButton
        Left = 10
        Top = 42
        Width = 150
        Height = 17
        Caption = 'Intervalo de COO'
        TabOrder = 1
        OnClick = RbMfdCooClick
      end
      object RbMfdTotal: TRadioButton
        Left = 10
        Top = 64
        Width = 150
        Height = 17
        Caption = 'Total'
        TabOrder = 2
        OnClick = RbMfdTotalClick
      end
      object LbMfdInicial: TLabel
        Left = 176
        Top = 22
        Caption = 'Inicial'
      end
      object LbMfdFinal: TLabel
        Left = 176
        Top = 52
        Caption = 'Final'
      end
      object MeMfdInicial: TMaskEdit
        Left = 224
        Top = 18
        Width = 100
        Height = 21
        Enabled = False
        TabOrder = 3
        OnExit = MeMfdInicialExit
        OnKeyPress = MeMfdInicialKeyPress
        OnKeyUp = MeMfdInicialKeyUp
      end
      object MeMfdFinal: TMaskEdit
        Left = 224
        Top = 48
        Width = 100
        Height = 21
        Enabled = False
        TabOrder = 4
        OnExit = MeMfdFinalExit
        OnKeyPress = MeMfdFinalKeyPress
        OnKeyUp = MeMfdFinalKeyUp
      end
    end
    object LbTituloUsuario: TLabel
      Left = 8
      Top = 120
      Caption = 'Usuário'
      AutoSize = False
      Width = 60
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object SbUsuario: TScrollBar
      Left = 70
      Top = 118
      Width = 240
      Height = 17
      Max = 10
      Min = 1
      PageSize = 0
      Position = 1
      TabOrder = 1
      OnScroll = SbUsuarioScroll
    end
    object LbUsuario: TLabel
      Left = 320
      Top = 120
      Caption = '1'
      AutoSize = False
      Width = 28
      Height = 13
      Font.Color = clNavy
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object BtDowloadMfd: TButton
      Left = 8
      Top = 148
      Width = 340
      Height = 28
      Caption = 'Download Apenas do Arquivo Tipo MFD'
      OnClick = BtDowloadMfdClick
      TabOrder = 2
    end
    object BtRelMFD: TButton
      Left = 8
      Top = 182
      Width = 340
      Height = 28
      Caption = 'Gerar Relatório Apartir do Arquivo'
      OnClick = BtRelMFDClick
      TabOrder = 3
    end
    object BtRelMfdDireto: TButton
      Left = 8
      Top = 216
      Width = 340
      Height = 28
      Caption = 'Relatório da MFD Direto em texto'
      OnClick = BtRelMfdDiretoClick
      TabOrder = 4
    end
    object GbTipoRelatorio: TGroupBox
      Left = 364
      Top = 8
      Width = 361
      Height = 100
      Caption = 'Relatório'
      TabOrder = 5
      object RbRelTipoTXT: TRadioButton
        Left = 10
        Top = 20
        Width = 250
        Height = 17
        Caption = 'Relatório do Tipo TXT'
        Checked = True
        TabOrder = 0
      end
      object RbRelTipoRTF: TRadioButton
        Left = 10
        Top = 42
        Width = 250
        Height = 17
        Caption = 'Relatório do Tipo RTF'
        TabOrder = 1
      end
      object RbRelTipoMDB: TRadioButton
        Left = 10
        Top = 64
        Width = 250
        Height = 17
        Caption = 'Relatório do Tipo MDB'
        TabOrder = 2
      end
    end
    object GbTipoE: TGroupBox
      Left = 364
      Top = 118
      Width = 361
      Height = 126
      Caption = 'Registro Tipo ''E'''
      TabOrder = 6
      object RbVantelHorsk: TRadioButton
        Left = 10
        Top = 22
        Width = 300
        Height = 17
        Caption = 'Vantel TH FI ou Horsk TH  FI'
        TabOrder = 0
        OnClick = RbVantelHorskClick
      end
      object RbOutro: TRadioButton
        Left = 10
        Top = 44
        Width = 300
        Height = 17
        Caption = 'Outro Modelode Impressora Fiscal'
        TabOrder = 1
        OnClick = RbOutroClick
      end
      object BtRelTipoE: TButton
        Left = 10
        Top = 80
        Width = 340
        Height = 28
        Caption = 'Gerar Registro Tipo ''E'' (Ato Cotepe)'
        OnClick = BtRelTipoEClick
        Enabled = False
        TabOrder = 2
      end
    end
  end
  object TimerHelp: TTimer
    Interval = 100
    OnTimer = TimerHelpTimer
  end
  object TimerBotoes: TTimer
    Interval = 100
    OnTimer = TimerBotoesTimer
  end
  object TimerVerao: TTimer
    Enabled = False
    OnTimer = TimerVeraoTimer
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Arquivo Texto|*.txt|Arquivo Rtf|*.rtf|Arquivo MDB|*.mdb'
  end
  object SaveDialog1: TSaveDialog
  end
  object sSkinManager1: TsSkinManager
    ThirdParty.ThirdEdits = ' '
    ThirdParty.ThirdButtons = 'TButton'
    ThirdParty.ThirdBitBtns = ' '
    ThirdParty.ThirdCheckBoxes = ' '
    ThirdParty.ThirdGroupBoxes = ' '
    ThirdParty.ThirdListViews = ' '
    ThirdParty.ThirdPanels = ' '
    ThirdParty.ThirdGrids = ' '
    ThirdParty.ThirdTreeViews = ' '
    ThirdParty.ThirdComboBoxes = ' '
    ThirdParty.ThirdWWEdits = ' '
    ThirdParty.ThirdVirtualTrees = ' '
    ThirdParty.ThirdGridEh = ' '
    ThirdParty.ThirdPageControl = ' '
    ThirdParty.ThirdTabControl = ' '
    ThirdParty.ThirdToolBar = ' '
    ThirdParty.ThirdStatusBar = ' '
    ThirdParty.ThirdSpeedButton = ' '
  end
  object sSkinProvider1: TsSkinProvider
    SkinData.SkinSection = 'FORM'
  end
end
