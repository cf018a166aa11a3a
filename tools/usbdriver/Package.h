// The two programs of the driver package, as functions over their arguments (UTF-8, program name
// excluded), so that tests may run them in-process as well as the programs.
//
// rundll32 SETUPAPI.DLL,InstallHinfSection <section> <mode> <inf>
//   Installs an INF section: every file of the file lists its CopyFiles names goes, from the INF's own
//   folder, to the list's folder in [DestinationDirs] (an absolute Linux folder, taken under the install
//   root). Exit codes: 0 installed, 1 wrong arguments, 2 unusable INF, 3 unusable install root, 4 a file
//   could not be written.
//
// devcon update <inf> <hardware id>
//   The hardware id must be a device of the INF ([Manufacturer] and its model sections). When udev is
//   present, asks it to reload its rules and to re-trigger the USB devices of that vendor and product.
//   Exit codes: 0 done (or udev absent), 1 wrong arguments, 2 unusable INF or id, 3 udev refused.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/usbdriver/Report.h"

namespace usbdriver {

int RunDll32(const std::vector<std::string>& args, const Environment& env, std::ostream& out,
             std::ostream& err);
int Devcon(const std::vector<std::string>& args, const Environment& env, std::ostream& out,
           std::ostream& err);

// "USB\VID_0B1B&PID_0101&REV_0001" -> "0b1b" and "0101" (as udev names them); false when the id holds
// no four-digit hexadecimal vendor and product.
bool UsbVendorProduct(const std::string& hardwareId, std::string& vendor, std::string& product);

} // namespace usbdriver
