// The cheque form: one print layout per bank in [Formato] of KOLVFI32.ini (key: the bank number in
// three digits; value: thirteen two-digit lines and columns joined by ","), and a test cheque printed
// through the cheque command of the printer's model.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

namespace app {

using vcl::AnsiString;

class TFcheque : public vcl::TForm {
    VCL_CLASS(TFcheque, vcl::TForm)
public:
    explicit TFcheque(vcl::TComponent* AOwner) : TForm(AOwner) {}

    // The sample cheque drawn on the form.
    vcl::TShape* ShCheque = nullptr;
    vcl::TLabel* LbValorNumerico = nullptr;
    vcl::TLabel* LbExtenso1 = nullptr;
    vcl::TLabel* LbExtenso2 = nullptr;
    vcl::TLabel* LbFavorecido = nullptr;
    vcl::TLabel* LbCidadeData = nullptr;
    vcl::TLabel* LbAssinatura = nullptr;

    // The layout's thirteen fields, in the order of the value in KOLVFI32.ini.
    vcl::TMaskEdit* MeColValNum = nullptr;
    vcl::TMaskEdit* MeColExt1 = nullptr;
    vcl::TMaskEdit* MeColExt2 = nullptr;
    vcl::TMaskEdit* MeColFav = nullptr;
    vcl::TMaskEdit* MeColCid = nullptr;
    vcl::TMaskEdit* MeColDia = nullptr;
    vcl::TMaskEdit* MeColMes = nullptr;
    vcl::TMaskEdit* MeColAno = nullptr;
    vcl::TMaskEdit* MeLinValNum = nullptr;
    vcl::TMaskEdit* MeLinExt1 = nullptr;
    vcl::TMaskEdit* MeLinExt2 = nullptr;
    vcl::TMaskEdit* MeLinFav = nullptr;
    vcl::TMaskEdit* MeLinCidData = nullptr;

    // The bank, the models and the commands.
    vcl::TMaskEdit* MeNumCheque = nullptr;
    vcl::TLabel* LbModelo2 = nullptr;
    vcl::TLabel* LbModeloCheque2 = nullptr;
    vcl::TButton* BtBuscaCheque = nullptr;
    vcl::TButton* BtSalvaLayout = nullptr;
    vcl::TButton* BtImpCheque = nullptr;

    // The cheque commands of the three command sets, each decoded as the printer's type asks.
    void ImprimeChequeSefraFI(const AnsiString& Banco, const AnsiString& Valor, const AnsiString& Favorecido,
                              const AnsiString& Cidade, const AnsiString& Data, const AnsiString& Mensagem);
    void ImprimeChequeQuimoHorsk(const AnsiString& Banco, const AnsiString& Valor,
                                 const AnsiString& Favorecido, const AnsiString& Cidade,
                                 const AnsiString& Data, const AnsiString& Mensagem, const AnsiString& Verso,
                                 const AnsiString& Ultimo);
    void ImprimeChequeJelvo(const AnsiString& Banco, const AnsiString& Valor, const AnsiString& Favorecido,
                            const AnsiString& Cidade, const AnsiString& Data, const AnsiString& Mensagem,
                            const AnsiString& Ultimo);
    // Loads the bank's layout into the thirteen fields; without one, says so and disables printing.
    void VerificaLayout(const AnsiString& Banco);

    // ---- Published handlers.
    void FormShow(vcl::TObject* Sender);
    void BtBuscaChequeClick(vcl::TObject* Sender);
    void BtSalvaLayoutClick(vcl::TObject* Sender);
    void MeNumChequeExit(vcl::TObject* Sender);
    void MeNumChequeKeyUp(vcl::TObject* Sender, WORD& Key, vcl::TShiftState Shift);
    void MeNumChequeKeyPress(vcl::TObject* Sender, char& Key);
    void BtImpChequeClick(vcl::TObject* Sender);

private:
    static void DescribeClass(vcl::TClassBuilder<TFcheque>& c);
    // The thirteen fields in the order of the layout's value.
    vcl::TMaskEdit* Campo(int Indice) const;
    // The bank number as a key of KOLVFI32.ini: its digits, padded on the left with "0" to three.
    AnsiString Banco() const;
    // "Real" and "Reais" as the currency, each followed by the decoder of the journal's command set
    // (Termica) or of the older one.
    void ProgramaMoeda(bool Termica);

    // The program's folder, taken from the main form when the form shows.
    AnsiString diretorio_;
};

extern TFcheque* Fcheque;

} // namespace app
