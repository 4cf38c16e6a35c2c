// The R4311 panel and its macro-channel graph windows, driven as the
// operator drives them against an emulated crate on 127.0.24.0/24 through
// the real control (PanelFixture.h). Set VOLTARYX_SCREENSHOTS to a folder to
// get pictures of the windows.
#ifndef VOLTARYX_TESTS_R4311TEST_H
#define VOLTARYX_TESTS_R4311TEST_H

#include "PanelFixture.h"

#include "plots/frmR4311Graph.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The built-in crate's R4311.
inline constexpr std::int16_t kR4311Slot = 1;

class R4311Test : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	// The graph window (R4311GraphTest.cpp).
	void rules_data();
	void rules();
	void sampleReadsItsMacroChannel_data();
	void sampleReadsItsMacroChannel();
	void recheckAppendsAndRestarts_data();
	void recheckAppendsAndRestarts();
	void noPlotNoRequest();
	void activationRereadsTheUnit_data();
	void activationRereadsTheUnit();
	void failedUnitReadKeepsTheAxis();
	void failedSampleClosesOnce_data();
	void failedSampleClosesOnce();
	void failedChartCallKeepsThePlots();
	void tickWaitsForTheClicksMessage();
	void tooSmallKeepsTheChartSize_data();
	void tooSmallKeepsTheChartSize();
	void autoScaleFollowsItsBox();
	void sevenLivePlots();

	// The panel (R4311PanelTest.cpp).
	void panelTable();
	void refreshOrderOnTheWire();
	void rowsForTheChannelCount_data();
	void rowsForTheChannelCount();
	void hvMaxInBaseUnits_data();
	void hvMaxInBaseUnits();
	void monitoredColumnsNeverWrite();
	void pagesOfBothMacroChannels();
	void headingShowsOneGraphWindow_data();
	void headingShowsOneGraphWindow();
	void closedGraphWindowIsMadeAgain();
	void headingsOpenDifferentWindows_data();
	void headingsOpenDifferentWindows();
	void graphWindowsOutliveThePanel_data();
	void graphWindowsOutliveThePanel();
	void slotAndTagWithoutActivation_data();
	void slotAndTagWithoutActivation();
	void panelPicture();

private:
	// Starts `crate` in place of the built-in one, connected.
	void startCrate(cratesim::Crate crate);
	voltaryx::plots::frmR4311Graph *openGraph(int macro_channel, const QString &parameter);
	// The channels of the GETCHPARAM requests of `parameter` since the last clear.
	std::vector<int> channelReads(const QString &parameter) const;
	// Whether the crate received a write of any kind since the last clear.
	bool anyWrite() const;
	// Makes a plain window of the program the active one (kept for the run).
	bool activateAnotherWindow();

	std::unique_ptr<panel_fixture::PanelCrate> crate_;
};

#endif
