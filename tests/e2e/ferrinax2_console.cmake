# Ferrinax2's main form in a copy of the program folder, against the emulated printer's default (a
# thermal printer with its journal on USB): it starts and shows its controls, finds the printer, and
# "Sair do Programa" ends it leaving the serial search in KOLVFI32.ini.
ferrinax_add_e2e_test(NAME ferrinax2.start_and_exit PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_console/start_and_exit.txt CHECKS ferrinax2_console/start_and_exit.checks)
ferrinax_add_e2e_test(NAME ferrinax2.detection PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_console/detection.txt CHECKS ferrinax2_console/detection.checks)
# A matrix printer of the older command set on a serial port (the emulator's matrix preset).
ferrinax_add_e2e_test(NAME ferrinax2.detection_matrix PROGRAM Ferrinax2 PROGRAM_FOLDER
                      FILES ferrinax2_console/matriz/KolvEmu.ini
                      SCRIPT ferrinax2_console/detection_matrix.txt
                      CHECKS ferrinax2_console/detection_matrix.checks)
