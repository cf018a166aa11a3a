# "Instalar Driver USB" of Ferrinax2 in a copy of the program folder, against the emulated printer: on
# "Sim" the shell starts the real Portlift beside the program, whose driver package installs the udev rule
# under the work folder (the install root) and asks a stand-in udev to re-trigger each printer; the
# stand-ins write their log there too. The utility's 10 s and Portlift's 18 s of pauses run on the real
# clock. On "Não" only the settings are written.
set(_usb_work "${PROJECT_BINARY_DIR}/e2e/ferrinax2.usb_install")
ferrinax_add_e2e_test(NAME ferrinax2.usb_install PROGRAM Ferrinax2 PROGRAM_FOLDER TIMEOUT 90
                      FILES ferrinax2_usb/udevadm
                      ENV "PLATFORM_INSTALL_ROOT=${_usb_work}" "PLATFORM_INSTALL_LOG=${_usb_work}/install.log"
                          "PLATFORM_UDEVADM=${_usb_work}/udevadm"
                      SCRIPT ferrinax2_usb/install.txt CHECKS ferrinax2_usb/install.checks)
set(_usb_work "${PROJECT_BINARY_DIR}/e2e/ferrinax2.usb_declined")
ferrinax_add_e2e_test(NAME ferrinax2.usb_declined PROGRAM Ferrinax2 PROGRAM_FOLDER
                      FILES ferrinax2_usb/udevadm
                      ENV "PLATFORM_INSTALL_ROOT=${_usb_work}" "PLATFORM_INSTALL_LOG=${_usb_work}/install.log"
                          "PLATFORM_UDEVADM=${_usb_work}/udevadm"
                      SCRIPT ferrinax2_usb/declined.txt CHECKS ferrinax2_usb/declined.checks)
