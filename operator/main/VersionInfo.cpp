/*
 * Answers version and identity questions for the splash and the About box; the numeric parts all
 * come from one QVersionNumber parsed from the build's version string.
 */
#include "main/VersionInfo.h"

#include "main/StartUp.h"

#include <QVersionNumber>

namespace voltaryx::main::App {
namespace {

// The version the build was given (the project's version).
const QVersionNumber &version()
{
	// Parsed once, on first use; fromString reads the leading numeric segments and stops at a
	// suffix, and an absent segment reads as 0 in the accessors below.
	static const QVersionNumber number = QVersionNumber::fromString(QStringLiteral(VOLTARYX_VERSION));
	return number;
}

} // namespace

QString Title()
{
	return QString::fromLatin1(kProgramTitle);
}

int Major()
{
	return version().majorVersion();
}

int Minor()
{
	return version().minorVersion();
}

int Revision()
{
	return version().microVersion();
}

QString VersionText()
{
	return QStringLiteral("%1.%2.%3").arg(Major()).arg(Minor()).arg(Revision());
}

QString LegalCopyright()
{
	return QStringLiteral("Copyright \u00A9 2026 Tolm Instruments. All rights reserved.");
}

QString FileDescription()
{
	return QStringLiteral("Remote control of HV boards.");
}

QString SupportContact()
{
	return QStringLiteral("Support: support@tolm.example \u2022 www.tolm.example");
}

} // namespace voltaryx::main::App
