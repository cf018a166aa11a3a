# The additional commands panel of Ferrinax2 against a thermal printer on USB in daylight-saving time,
# with its drawer closed: drawer state and opening, the cutter test, the clock comparison and leaving
# daylight-saving time at once.
ferrinax_add_e2e_test(NAME ferrinax2.commands PROGRAM Ferrinax2 PROGRAM_FOLDER
                      FILES ferrinax2_comandos/KolvEmu.ini
                      SCRIPT ferrinax2_comandos/commands.txt CHECKS ferrinax2_comandos/commands.checks)
