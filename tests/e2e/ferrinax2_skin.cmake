# The skin engine's start-up in the real Ferrinax2: "/ACVER" (any letter case) shows the engine's version
# once, before the main form.
ferrinax_add_e2e_test(NAME ferrinax2.acver PROGRAM Ferrinax2 PROGRAM_FOLDER ARGS /ACVER
                      SCRIPT ferrinax2_skin/acver.txt CHECKS ferrinax2_skin/acver.checks)
