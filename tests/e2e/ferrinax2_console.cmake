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
# The main form's layout after detection on every model the emulator knows: each label holds its text and
# stays inside its panel (journal models on the default port, matrix ones on a serial port); the default
# model also with the real fonts.
foreach(_model VantelFI HorskFI JelvoFI OutroFI VorneFI SefraFI SefraFI2 QuimoFI TovikFI RalumFI)
    set(_port "")
    if(_model MATCHES "^(SefraFI|SefraFI2|QuimoFI|TovikFI|RalumFI)$")
        set(_port "Port=COM1\n")
    endif()
    set(_ini "${CMAKE_CURRENT_BINARY_DIR}/ferrinax2_layout/${_model}/KolvEmu.ini")
    file(WRITE "${_ini}" "[Printer]\nModel=${_model}\n${_port}Power=1\n")
    ferrinax_add_e2e_test(NAME ferrinax2.layout_${_model} PROGRAM Ferrinax2 PROGRAM_FOLDER FILES "${_ini}"
                          SCRIPT ferrinax2_console/layout.txt CHECKS ferrinax2_console/layout.checks)
endforeach()
ferrinax_add_e2e_test(NAME ferrinax2.layout_real_fonts PROGRAM Ferrinax2 PROGRAM_FOLDER REAL_FONTS
                      FILES "${CMAKE_CURRENT_BINARY_DIR}/ferrinax2_layout/VantelFI/KolvEmu.ini"
                      SCRIPT ferrinax2_console/layout.txt CHECKS ferrinax2_console/layout.checks)
