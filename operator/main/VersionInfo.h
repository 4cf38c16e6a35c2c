#ifndef VOLTARYX_MAIN_VERSIONINFO_H
#define VOLTARYX_MAIN_VERSIONINFO_H

#include <QString>

namespace voltaryx::main::App {

/* The program's version information, as the splash and the About box show it. */

/* "Voltaryx". */
QString Title();

/* The parts of the program's version, 1.3.3 read as major 1, minor 3, revision 3. */
int Major();
int Minor();
int Revision();

/* The version as major.minor.revision in plain decimal: "1.3.3". */
QString VersionText();

QString LegalCopyright();
QString FileDescription();
/* Where to ask for help: an e-mail and a web address. */
QString SupportContact();

} // namespace voltaryx::main::App

#endif
