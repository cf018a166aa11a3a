# The cheque form of Ferrinax2 against a thermal printer with the cheque unit and its CMC7 reader: a
# layout typed and saved for bank 001, then the test cheque printed after reading the CMC7 line.
ferrinax_add_e2e_test(NAME ferrinax2.cheque PROGRAM Ferrinax2 PROGRAM_FOLDER
                      FILES ferrinax2_cheque/KolvEmu.ini
                      SCRIPT ferrinax2_cheque/cheque.txt CHECKS ferrinax2_cheque/cheque.checks)
