# The fiscal reports panel of Ferrinax2 against the emulated printer: the X reading shown and saved, a
# fiscal-memory reading by Z counter shown, and a Z reduction.
ferrinax_add_e2e_test(NAME ferrinax2.reports PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_reports/reports.txt CHECKS ferrinax2_reports/reports.checks)
