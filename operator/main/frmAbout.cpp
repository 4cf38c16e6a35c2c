#include "main/frmAbout.h"

#include "forms/Twips.h"
#include "main/VersionInfo.h"

namespace voltaryx::main {
namespace {

using forms::twipsRect;

// The shared left edge of the text column: the icon at 240 with width 720 ends at 960, leaving a
// 90-unit gap.
constexpr int kTextLeft = 1050;
constexpr int kTextWidth = 4380;
constexpr int kSeparatorTop = 1860;

} // namespace

frmAbout::frmAbout(QWidget *parent) : forms::Form(parent)
{
	setObjectName(QStringLiteral("frmAbout"));
	setWindowFlag(Qt::Dialog);

	picIcon = new QLabel(client());
	picIcon->setPixmap(QPixmap(QStringLiteral(":/voltaryx/icon.png")));
	picIcon->setScaledContents(true);
	picIcon->setGeometry(twipsRect(240, 240, 720, 720));

	lblTitle = new QLabel(client());
	QFont title(QStringLiteral("Tahoma"));
	title.setPointSizeF(12);
	title.setBold(true);
	lblTitle->setFont(title);
	lblTitle->setGeometry(twipsRect(kTextLeft, 240, kTextWidth, 420));

	lblVersion = new QLabel(client());
	lblVersion->setGeometry(twipsRect(kTextLeft, 720, kTextWidth, 255));

	lblDescription = new QLabel(App::FileDescription(), client());
	lblDescription->setWordWrap(true);
	lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	lblDescription->setGeometry(twipsRect(kTextLeft, 1080, kTextWidth, 600));

	// An etched separator: a grey line with a white one just below it.
	const QColor colours[] = {QColor(0x80, 0x80, 0x80), Qt::white};
	for (int i = 0; i < 2; ++i) {
		auto *line = new QFrame(client());
		line->setAutoFillBackground(true);
		QPalette palette = line->palette();
		palette.setColor(QPalette::Window, colours[i]);
		line->setPalette(palette);
		line->setGeometry(twipsRect(120, kSeparatorTop, 5400, 15).translated(0, i));
		// The fixed height of one pixel replaces the 15-unit height from twipsRect, so the two
		// lines sit in adjacent pixel rows.
		line->setFixedHeight(1);
		Line1[i] = line;
	}

	lblCopyright = new QLabel(client());
	lblCopyright->setGeometry(twipsRect(240, 2010, 5280, 255));

	Label1 = new QLabel(App::SupportContact(), client());
	Label1->setGeometry(twipsRect(240, 2310, 5280, 255));

	cmdOK = new QPushButton(QStringLiteral("OK"), client());
	cmdOK->setDefault(true);
	cmdOK->setGeometry(twipsRect(4260, 2760, 1260, 375));
	setDefaultButton(cmdOK);
	// The same button is registered both as the default and as the cancel button, so either route
	// ends in cmdOK_Click.
	setCancelButton(cmdOK);
	connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

	setClientSize(5640, 3300);
}

void frmAbout::Form_Load()
{
	setWindowTitle(QStringLiteral("About ") + App::Title());
	lblVersion->setText(QStringLiteral("Version ") + App::VersionText());
	lblTitle->setText(App::Title());
	lblCopyright->setText(App::LegalCopyright());
	cmdOK->setFocus();
}

void frmAbout::cmdOK_Click()
{
	close();
}

} // namespace voltaryx::main
