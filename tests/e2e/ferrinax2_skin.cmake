# The skin engine's start-up in the real Ferrinax2: "/ACVER" (any letter case) shows the engine's version
# once, before the main form.
ferrinax_add_e2e_test(NAME ferrinax2.acver PROGRAM Ferrinax2 PROGRAM_FOLDER ARGS /ACVER
                      SCRIPT ferrinax2_skin/acver.txt CHECKS ferrinax2_skin/acver.checks)

# The main form's skin manager loads the program's own packed skin when the form is shown.
ferrinax_add_e2e_test(NAME ferrinax2.skin_loads PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_skin/loads.txt CHECKS ferrinax2_skin/loads.checks)
# A corrupt TheFrog.asz in the program folder: one error box, then the program without a skin.
ferrinax_add_e2e_test(NAME ferrinax2.skin_corrupt PROGRAM Ferrinax2 PROGRAM_FOLDER
                      FILES ferrinax2_skin/corrupt/Arquivos
                      SCRIPT ferrinax2_skin/corrupt.txt CHECKS ferrinax2_skin/corrupt.checks)
# The main form's provider on the program's skin: Alt+Space on the borderless form opens no menu, and
# "Sair do Programa" ends the program with 0.
ferrinax_add_e2e_test(NAME ferrinax2.skin_frame PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_skin/frame.txt CHECKS ferrinax2_skin/frame.checks)
# The panels' command buttons on the program's skin: the skin's button look, the hot look under the
# pointer, labels in the skin's font colour, and "Estado Gaveta" still running its command.
ferrinax_add_e2e_test(NAME ferrinax2.skin_buttons PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_skin/buttons.txt CHECKS ferrinax2_skin/buttons.checks)
