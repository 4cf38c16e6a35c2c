// The R4810 panel against a crate that sends frames that are not the reply to
// the request (a second copy of a reply, a reply under another command's name
// or another session's key), on 127.0.34.0/24 through the real control: every
// field shows what the crate holds, not the answer to an earlier read.
#include "PanelFixture.h"

#include "forms/Form.h"
#include "panels/frmR4810.h"

using namespace voltaryx;
using namespace panel_fixture;
using panels::frmR4810;

Q_DECLARE_METATYPE(cratesim::Fault)

namespace {

constexpr char kRange[] = "127.0.34.0/24";
constexpr int kSlot = 0; // the built-in crate's R4810

} // namespace

class PanelHostileCrateTest : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	void readingsAreTheCratesOwn_data();
	void readingsAreTheCratesOwn();

private:
	std::unique_ptr<PanelCrate> crate_;
	QPointer<frmR4810> panel_;
};

void PanelHostileCrateTest::init()
{
	crate_ = std::make_unique<PanelCrate>(kRange);
	crate_->crate().edit([](cratesim::Crate &crate) {
		cratesim::Channel &channel = crate.slots[kSlot]->channels[0];
		channel.params.find("V0Set")->set_scaled(1500.0); // V
		channel.params.find("I0Set")->set_scaled(200.0);  // uA
	});
	panel_ = openPanel<frmR4810>(crate_->h, kSlot, QStringLiteral("R4810"));
	QVERIFY(panel_);
	panel_->ChMon.stop(); // the test runs the refresh itself
	panel_->TabStrip1->setFocus();
}

void PanelHostileCrateTest::cleanup()
{
	for (forms::Form *form : forms::Form::loadedForms())
		delete form;
	deleteClosedWindows();
	crate_.reset();
}

void PanelHostileCrateTest::readingsAreTheCratesOwn_data()
{
	// Channel 0's reads in a refresh: its name (GETCHNAME), then "Pw",
	// "V0Set", "I0Set" ... (GETCHPARAM each). Each fault hits the first
	// request of its command; with the frames taken for replies, each read
	// from then on would show the answer to the one before it.
	QTest::addColumn<std::vector<cratesim::Fault>>("faults");
	QTest::newRow("name reply twice") << std::vector{
	    cratesim::fault_on("GETCHNAME", cratesim::FaultAction::reply_twice)};
	QTest::newRow("foreign key, then foreign command")
	    << std::vector{cratesim::fault_on("GETCHPARAM", cratesim::FaultAction::foreign_key_first),
	                   cratesim::foreign_command_first("GETCHPARAM", "GETBDPARAM")};
}

void PanelHostileCrateTest::readingsAreTheCratesOwn()
{
	QFETCH(std::vector<cratesim::Fault>, faults);
	QCOMPARE(panel_->txtChName[0]->text(), QStringLiteral("Text1")); // nothing read yet
	for (const cratesim::Fault &fault : faults)
		crate_->crate().add_fault(fault);
	panel_->ChMon_Timer();
	QVERIFY(crate_->messages.empty());
	QCOMPARE(panel_->txtChName[0]->text(), QStringLiteral("CH00"));
	QVERIFY(!panel_->ledPw[0]->value());
	QCOMPARE(panel_->V0Set[0]->text(), QStringLiteral("1500 V"));
	QCOMPARE(panel_->I0Set[0]->text(), QStringLiteral("200 uA"));
	QCOMPARE(panel_->SVMax[0]->text(), QStringLiteral("3000 V"));
	for (std::size_t ch = 1; ch < 12; ++ch) {
		QCOMPARE(panel_->txtChName[ch]->text(), QStringLiteral("CH%1").arg(ch, 2, 10, QLatin1Char('0')));
		QCOMPARE(panel_->V0Set[ch]->value(), 100.0 * static_cast<double>(ch + 1));
		QCOMPARE(panel_->I0Set[ch]->text(), QStringLiteral("1500 uA"));
	}
	QCOMPARE(panel_->HVMax->text(), QStringLiteral("3 kV"));
	screenshot(panel_, QStringLiteral("r4810_hostile_crate_%1").arg(QTest::currentDataTag()).replace(u' ', u'_'));
}

int main(int argc, char *argv[])
{
	return runWindowTests<PanelHostileCrateTest>(argc, argv);
}

#include "PanelHostileCrateTest.moc"
