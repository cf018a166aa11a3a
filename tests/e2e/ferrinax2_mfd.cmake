# The journal panel of Ferrinax2 against the emulated printer: the whole journal downloaded, an RTF report
# made from the download, and the type-E register through the first type-E library.
ferrinax_add_e2e_test(NAME ferrinax2.mfd PROGRAM Ferrinax2 PROGRAM_FOLDER
                      SCRIPT ferrinax2_mfd/mfd.txt CHECKS ferrinax2_mfd/mfd.checks)
