// The settings and information dialogs on the offscreen platform: rows,
// the rate field's keys, the usage interlocks, Close and Escape, the
// output type bar on the IMU-only model, and a save without a sensor.
#include "app/main_window.h"
#include "connection/device_session.h"
#include "scripted_port.h"
#include "serial/output_types.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <string>

namespace zirn {
namespace {

using testing::button;
using testing::openDialog;
using namespace std::chrono_literals;

// Each test gets a fresh fixture, so session state starts at its defaults, while a loop inside one
// test keeps the state and window of earlier rounds. Tests write the state directly to stand for
// what a sensor reported, drive the dialog through real widgets, then check state, widgets and
// console lists. The dialog is filled when it opens, so state has to be set before openSettings().
class SettingsDialogTest : public ::testing::Test {
 protected:
  // The members below are already built when this body runs. The window has to be exposed before
  // clicks and focus changes can be relied on.
  SettingsDialogTest() {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Returns null when the dialog does not appear. A helper that returns a value cannot use ASSERT,
  // so callers check the pointer themselves before using it.
  QDialog* openSettings() {
    QTest::mouseClick(button(window, "settings_button"), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // The dialog may open some time after the click, so this polls while the event loop runs; the
    // lambda stores the pointer it finds in dialog as a side effect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog(window, "Settings_container")) != nullptr; }));
    if (dialog) {
      // Key events and focus checks need the dialog to be the active window, not the main window
      // behind it.
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    return dialog;
  }
  QLineEdit* rateField(QDialog& d) { return d.findChild<QLineEdit*>("ODR_text_field_widget"); }
  QCheckBox* box(QDialog& d, const char* name) { return d.findChild<QCheckBox*>(name); }
  // Builds the object name from the short type name: "DQ" looks up output_type_DQ_button.
  QAbstractButton* outputType(QDialog& d, const char* name) {
    return d.findChild<QAbstractButton*>(QString("output_type_%1_button").arg(name));
  }
  // Picks an entry the way a user would. The text must match exactly, including case: "4000 Dps"
  // is an entry, "4000 dps" is not. A failed ASSERT here leaves this helper but not the calling
  // test.
  void choose(QDialog& d, const char* combo_name, const QString& entry) {
    auto* combo = d.findChild<QComboBox*>(combo_name);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(entry);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so it is
    // emitted by hand to reach handlers connected to that signal.
    emit combo->activated(index);
  }
  // Counts lines added to the sent list. The blank line the list starts with is not counted, so an
  // untouched console gives 0.
  int sentLines() const { return int(state.console.sent.appends()); }

  // Declaration order matters: the clock and the scripted ports exist before the session that uses
  // them, state refers into session, and window is built last. Destruction runs in reverse, so the
  // window goes first while the session it refers to is still alive.
  testing::FastWorkflowClock clock;
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
};

TEST_F(SettingsDialogTest, TopBarButtonsHaveTheirTooltipsAndOpenTheDialogs) {
  EXPECT_EQ(button(window, "settings_button")->toolTip(), "Device Settings");
  EXPECT_EQ(button(window, "information_button")->toolTip(), "Device Information");
  EXPECT_LT(button(window, "information_button")->x(), button(window, "settings_button")->x());
  QDialog* dialog = openSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Settings");
  // While it is modal the dialog blocks input to the main window.
  EXPECT_TRUE(dialog->isModal());
}

TEST_F(SettingsDialogTest, EightRowsWithTheirLabelsHintsAndEntries) {
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  auto* grid = qobject_cast<QGridLayout*>(d->findChild<QWidget*>("settings_rows")->layout());
  ASSERT_NE(grid, nullptr);
  const QStringList labels{"Set Output Data Rate: ", "Select Speed Type: ", "Select Accelerometer Range: ",
                           "Select Gyroscope Range: ", "Activate/Deactivate Magnetometer Usage: ",
                           "Activate/Deactivate Accelerometer Usage: ", "Activate/Deactivate Filter Usage: ",
                           "Select output data type:"};
  const QStringList controls{"ODR_text_field_widget", "speed_type_drop_down_widget",
                             "accelerometer_limit_drop_down_widget", "gyroscope_limit_drop_down_widget",
                             "magnetometer_usage_checkbox_widget", "accelerometer_usage_checkbox_widget",
                             "filter_usage_checkbox_widget", "output_data_type_button_bar_widget"};
  ASSERT_EQ(grid->rowCount(), 8);
  // Column 0 holds the label and column 1 the control, so the two lists above are indexed by row
  // and must stay in the same order as the layout.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text(), labels[row]);
    EXPECT_EQ(grid->itemAtPosition(row, 1)->widget()->objectName(), controls[row]);
  }
  EXPECT_EQ(rateField(*d)->placeholderText(), "Set ODR");
  // The hint is also the field's real text, not just its placeholder, which is why the tests that
  // type a rate clear the field first.
  EXPECT_EQ(rateField(*d)->text(), "Set ODR");
  const std::vector<std::pair<const char*, QStringList>> entries{
      {"speed_type_drop_down_widget", {"Low Speed", "High Speed"}},
      {"accelerometer_limit_drop_down_widget", {"15 g", "30 g", "60 g"}},
      {"gyroscope_limit_drop_down_widget", {"125 Dps", "250 Dps", "500 Dps", "1000 Dps", "2000 Dps", "4000 Dps"}}};
  const QStringList hints{"Set Speed", "Set Accel Range", "Set Gyro Range"};
  for (std::size_t k = 0; k < entries.size(); ++k) {
    auto* combo = d->findChild<QComboBox*>(entries[k].first);
    EXPECT_EQ(testing::entryLabels(combo), entries[k].second);
    // With no range reported yet nothing is selected: the current text is empty and the hint shows
    // through as the placeholder.
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(combo->placeholderText(), hints[k]);
  }
  EXPECT_EQ(box(*d, "magnetometer_usage_checkbox_widget")->text(), "Magnetometer Usage  ");
  EXPECT_EQ(box(*d, "accelerometer_usage_checkbox_widget")->text(), "Accelerometer Usage  ");
  EXPECT_EQ(box(*d, "filter_usage_checkbox_widget")->text(), "Filter Usage  ");
  // The order here is also the index order of selected_output_data_types: ORI is element 1 and DQ
  // is element 4.
  QStringList types;
  for (auto* b : d->findChild<QWidget*>("output_data_type_button_bar_widget")->findChildren<QPushButton*>())
    types << b->text();
  EXPECT_EQ(types, (QStringList{"IMU", "ORI", "ROT", "QUAT", "DQ", "DV"}));
  EXPECT_EQ(button(*d, "settings_close_button")->text(), "Close");
  EXPECT_EQ(button(*d, "settings_save_button")->text(), "Save and Send Changes");
  EXPECT_LT(button(*d, "settings_close_button")->x(), button(*d, "settings_save_button")->x());
}

TEST_F(SettingsDialogTest, RateFieldFiltersWhatIsTyped) {
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = rateField(*d);
  // Digits are kept, other characters are dropped, and the value is held to 1 through 51: "60"
  // becomes "51", "0" becomes "1" and "4x8" becomes "48". An empty field stays empty and is not
  // raised to 1.
  const std::vector<std::pair<QString, QString>> cases{{"60", "51"}, {"0", "1"}, {"abc", ""}, {"4x8", "48"},
                                                       {"", ""},     {"51", "51"}, {"999", "51"}};
  for (const auto& [typed, kept] : cases) {
    field->setFocus();
    field->clear();
    // Keys arrive one at a time, so the filter has to give the right result after each partial
    // text: "999" must still end at "51" although a clamp can take effect before the last key.
    QTest::keyClicks(field, typed);
    EXPECT_EQ(field->text(), kept) << typed.toStdString();
  }
}

TEST_F(SettingsDialogTest, EnterTabAndAClickOutsideSetTheLabel) {
  enum class Leave { enter, tab, click };
  struct Case {
    QString typed;
    Leave leave;
    std::string label;
  };
  // The label names the rate the divider really gives, not the number typed. The base rate is
  // 1024, since divider 40 is 25.6 Hz: 50 gives 1024 / 50 = 20.48, divider 20, then 51.2, shown as
  // "51 Hz". For 48 the divider is 21 and the rate 48.76, shown as "48 Hz", so the fraction is cut
  // off and not rounded. The empty case comes after "1 Hz", which proves that an emptied field
  // goes back to the hint and does not keep the earlier label.
  const std::vector<Case> cases{{"50", Leave::enter, "51 Hz"}, {"48", Leave::tab, "48 Hz"},
                                {"30", Leave::click, "30 Hz"}, {"1", Leave::enter, "1 Hz"},
                                {"", Leave::enter, "Set ODR"}};
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = rateField(*d);
  for (const Case& c : cases) {
    field->setFocus();
    // Setting the label depends on the field losing focus or receiving Enter, so each round must
    // start with the field really focused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->clear();
    QTest::keyClicks(field, c.typed);
    if (c.leave == Leave::enter) QTest::keyClick(field, Qt::Key_Return);
    if (c.leave == Leave::tab) QTest::keyClick(field, Qt::Key_Tab);
    // The click is addressed to the dialog itself, near its left edge, and not to one of its
    // controls.
    if (c.leave == Leave::click) QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, d->height() / 2));
    EXPECT_EQ(state.settings.odr_label, c.label) << c.typed.toStdString();
    EXPECT_EQ(field->text().toStdString(), c.label);
    EXPECT_TRUE(d->isVisible()) << "Enter belongs to the field, not to the dialog";
  }
  // Editing changes the state but sends no command; commands go out on saving.
  EXPECT_EQ(sentLines(), 0);
}

// Only leaving the field sets the label: a dialog used without touching the
// rate keeps the rate the sensor reported, though the divider names another.
TEST_F(SettingsDialogTest, ClicksElsewhereLeaveAnUntouchedRateLabelAlone) {
  // The label and the divider disagree on purpose: divider 20 would be shown as "51 Hz", so any
  // recalculation by the clicks below would replace "100 Hz" and be noticed.
  state.settings.odr_label = "100 Hz";
  state.settings.odr_divider = 20;
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  // Offscreen hands no focus on activation, so ask who would get it.
  EXPECT_EQ(d->focusWidget(), d);
  EXPECT_FALSE(rateField(*d)->hasFocus());
  QTest::mouseClick(box(*d, "filter_usage_checkbox_widget"), Qt::LeftButton);
  QTest::mouseClick(outputType(*d, "DQ"), Qt::LeftButton);
  QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, d->height() / 2));
  EXPECT_EQ(state.settings.odr_label, "100 Hz");
  EXPECT_EQ(rateField(*d)->text(), "100 Hz");
}

TEST_F(SettingsDialogTest, FilterUntickedThenCloseRestoresItAndSendsNothing) {
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  box(*d, "filter_usage_checkbox_widget")->click();
  // The flag follows the box at once, before any save, which is why Close has to undo it.
  EXPECT_FALSE(state.settings.filter_usage);
  // The filter is off: neither sensor can be switched off.
  box(*d, "magnetometer_usage_checkbox_widget")->click();
  // Both clicks are refused: the flags stay set and the boxes go back to ticked, so the display
  // cannot drift from the state.
  box(*d, "accelerometer_usage_checkbox_widget")->click();
  EXPECT_TRUE(state.settings.mag_usage);
  EXPECT_TRUE(state.settings.accel_usage);
  EXPECT_TRUE(box(*d, "magnetometer_usage_checkbox_widget")->isChecked());
  EXPECT_TRUE(box(*d, "accelerometer_usage_checkbox_widget")->isChecked());

  QTest::mouseClick(button(*d, "settings_close_button"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "Settings_container"); }));
  EXPECT_TRUE(state.settings.filter_usage);
  EXPECT_EQ(sentLines(), 0);
}

// Close, Escape and the window's close button all put back what was shown
// at opening, with the magnetometer label agreeing with its flag.
TEST_F(SettingsDialogTest, EveryWayOfDismissingRestoresTheSavedFields) {
  enum class Dismiss { close_button, escape, window_close };
  // Every round writes the starting values again because the same window and state are reused. The
  // accelerometer and filter flags are left at their defaults, which are true.
  for (Dismiss how : {Dismiss::close_button, Dismiss::escape, Dismiss::window_close}) {
    state.settings.odr_label = "51.2 Hz";
    state.settings.speed_type_label = "Low Speed";
    state.settings.accel_range_label = "60 g";
    // The lower-case "dps" is how this label is stored, while the drop-down entries use "Dps".
    // Restoring has to bring back the saved text itself, not the text of a matching entry.
    state.settings.gyro_range_label = "4000 dps";
    state.settings.mag_usage = true;
    state.settings.mag_usage_label = "True";
    state.settings.selected_output_data_types = {true, true, false, false, false, false};
    state.settings.output_types_label = "IMU ORI ";
    QDialog* d = openSettings();
    ASSERT_NE(d, nullptr);
    QLineEdit* field = rateField(*d);
    field->setFocus();
    // Without this the typed digits would be added to the "51.2 Hz" already shown.
    field->clear();
    QTest::keyClicks(field, "10");
    QTest::keyClick(field, Qt::Key_Return);
    choose(*d, "speed_type_drop_down_widget", "High Speed");
    choose(*d, "accelerometer_limit_drop_down_widget", "15 g");
    choose(*d, "gyroscope_limit_drop_down_widget", "125 Dps");
    box(*d, "magnetometer_usage_checkbox_widget")->click();
    box(*d, "accelerometer_usage_checkbox_widget")->click();
    QTest::mouseClick(outputType(*d, "DV"), Qt::LeftButton);
    // These checks prove that the edits reached the state; otherwise the restore checks below
    // could pass without anything having been restored.
    ASSERT_EQ(state.settings.mag_usage_label, "False");
    ASSERT_EQ(state.settings.output_types_label, "IMU ORI DV ");
    ASSERT_EQ(state.settings.speed_type_label, "High Speed");
    ASSERT_EQ(state.settings.odr_label, "10 Hz");

    if (how == Dismiss::close_button) QTest::mouseClick(button(*d, "settings_close_button"), Qt::LeftButton);
    if (how == Dismiss::escape) QTest::keyClick(d, Qt::Key_Escape);
    if (how == Dismiss::window_close) d->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "Settings_container"); }));
    EXPECT_EQ(state.settings.odr_label, "51.2 Hz");
    EXPECT_EQ(state.settings.speed_type_label, "Low Speed");
    EXPECT_EQ(state.settings.accel_range_label, "60 g");
    EXPECT_EQ(state.settings.gyro_range_label, "4000 dps");
    EXPECT_TRUE(state.settings.mag_usage);
    EXPECT_TRUE(state.settings.accel_usage);
    EXPECT_TRUE(state.settings.filter_usage);
    EXPECT_EQ(state.settings.mag_usage_label, "True");
    EXPECT_EQ(state.settings.selected_output_data_types, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(state.settings.output_types_label, "IMU ORI ");
    // The count covers the whole test, so it also shows that no earlier round sent a line.
    EXPECT_EQ(sentLines(), 0);
  }
}

// Before the first connect both texts are empty while the flags are set:
// Close leaves the texts saying what the flags are.
TEST_F(SettingsDialogTest, CloseLeavesTheTypeAndMagnetometerTextsAgreeingWithTheirFlags) {
  // The test is about this starting point: putting back the empty texts as they were would leave
  // them disagreeing with flags that are set.
  ASSERT_EQ(state.settings.mag_usage_label, "");
  ASSERT_EQ(state.settings.output_types_label, "");
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  box(*d, "magnetometer_usage_checkbox_widget")->click();
  QTest::mouseClick(outputType(*d, "DQ"), Qt::LeftButton);
  QTest::mouseClick(button(*d, "settings_close_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "Settings_container"); }));
  EXPECT_EQ(state.settings.mag_usage_label, state.settings.mag_usage ? "True" : "False");
  // The expected text is worked out from the flags by way of the mask, so label and flags are
  // compared through the same conversion. Clicking DQ had added a type; after Close the default
  // pair, IMU and ORI, is left.
  EXPECT_EQ(state.settings.output_types_label,
            outputTypesFromMask(maskFromOutputTypes(state.settings.selected_output_data_types)).label);
  EXPECT_EQ(state.settings.output_types_label, "IMU ORI ");
}

TEST_F(SettingsDialogTest, TheOutputTypeBarDrawsSelectedGreenAndUnselectedRed) {
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  // The colour is searched for in the button's style sheet in Qt's #AARRGGBB form, so the style
  // sheet has to write it that way, alpha included.
  EXPECT_TRUE(outputType(*d, "IMU")->styleSheet().contains(QColor::fromRgba(colours::green).name(QColor::HexArgb)));
  EXPECT_TRUE(outputType(*d, "ROT")->styleSheet().contains(QColor::fromRgba(colours::red).name(QColor::HexArgb)));
  QTest::mouseClick(outputType(*d, "ROT"), Qt::LeftButton);
  // The same button is looked at again after the click: the colour must change in the open dialog,
  // without reopening it.
  EXPECT_TRUE(outputType(*d, "ROT")->styleSheet().contains(QColor::fromRgba(colours::green).name(QColor::HexArgb)));
  EXPECT_EQ(state.settings.output_types_label, "IMU ORI ROT ");
}

TEST_F(SettingsDialogTest, TheImuOnlyModelRefusesAttitudeTypesWithOneWarningEach) {
  state.view.attitude_graph_locked = true;  // as after connecting the IMU-only model
  state.settings.selected_output_data_types = {true, false, false, false, false, false};
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(outputType(*d, "ORI"), Qt::LeftButton);
  EXPECT_FALSE(state.settings.selected_output_data_types[1]);
  // The combined list is searched for the exact line, and the warning list is counted separately,
  // so a warning logged twice fails either check.
  EXPECT_EQ(testing::countLines(state.console.all, "W > This Feature is for AHRS Models Only!\r\n"), 1);
  EXPECT_EQ(state.console.warning.appends(), 1u);
  EXPECT_EQ(state.settings.output_types_label, "IMU ");
  QTest::mouseClick(outputType(*d, "DQ"), Qt::LeftButton);  // not restricted
  EXPECT_TRUE(state.settings.selected_output_data_types[4]);
  // Still one: the accepted DQ click adds no warning of its own.
  EXPECT_EQ(state.console.warning.appends(), 1u);
  QTest::keyClick(d, Qt::Key_Escape);

  // ORI set before (as the sensor reported it): pressing IMU clears it.
  const std::size_t warnings_before = state.console.warning.appends();
  // Written again after Escape, since dismissing restores the flags the first dialog opened with.
  state.settings.selected_output_data_types = {true, true, false, false, false, false};
  d = openSettings();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(outputType(*d, "IMU"), Qt::LeftButton);
  // One press does two things: IMU toggles from on to off, and ORI, which this model does not
  // allow, is cleared with it, so {true, true, ...} becomes all false with a single warning.
  EXPECT_EQ(state.settings.selected_output_data_types, (std::vector<bool>{false, false, false, false, false, false}));
  // The warning count runs on from the first half of the test, so the difference is what this
  // press added.
  EXPECT_EQ(state.console.warning.appends() - warnings_before, 1u);
  EXPECT_EQ(state.console.warning.back(), "W > This Feature is for AHRS Models Only!\r\n");
}

TEST_F(SettingsDialogTest, SaveWithoutASensorLogsEveryCommandAndWritesNothing) {
  // One inertial and one attitude list get a sample, so finding both empty later proves that
  // saving cleared them.
  state.samples.accX_data_list.append(1.0);
  state.samples.roll_data_list.append(1.0);
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = rateField(*d);
  field->setFocus();
  field->clear();
  QTest::keyClicks(field, "30");
  QTest::keyClick(field, Qt::Key_Return);
  choose(*d, "accelerometer_limit_drop_down_widget", "30 g");
  QTest::mouseClick(button(*d, "settings_save_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "Settings_container"); }));
  // The list starts with its blank line.
  const std::vector<std::string> sent(state.console.sent.begin() + 1, state.console.sent.end());
  // Saving sends the whole set in this order, changed or not: only the rate and the accelerometer
  // range were edited, and the gyroscope range goes out with its starting value of 4000. The rate
  // is sent as a divider: 1024 / 30 = 34.13, cut to 34, given twice.
  EXPECT_EQ(sent, (std::vector<std::string>{"H > $SETODR,34,34\r\n", "H > $SETMAGUSE,1\r\n", "H > $SETACCELUSE,1\r\n",
                                            "H > $SETFILTERON,1\r\n", "H > $SETOUTCONF,0,0\r\n",
                                            "H > $SETACCELRANGE,30\r\n", "H > $SETGYRORANGE,4000\r\n"}));
  // The commands are logged although the link was never opened.
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_TRUE(state.samples.accX_data_list.empty());
  EXPECT_TRUE(state.samples.roll_data_list.empty());
  // The stored rate is the 30 that was typed, not the 30.12 that divider 34 gives; the divider is
  // kept beside it.
  EXPECT_EQ(state.settings.odr, 30.0);
  EXPECT_EQ(state.settings.odr_divider, 34);
  EXPECT_EQ(state.settings.accel_range, 30.0);
  // The graph's limit follows the new accelerometer range, so the plot covers what the sensor can
  // now report.
  EXPECT_EQ(state.view.accel_graph_limit, 30.0);
  EXPECT_EQ(state.view.graph_timer_min, -8.0);
  EXPECT_EQ(state.view.graph_timer_min_imu, -8.0);
  EXPECT_EQ(state.settings.odr_label, "30 Hz");
  EXPECT_EQ(state.settings.accel_range_label, "30 g");
}

TEST_F(SettingsDialogTest, TheStartingDividerNamesTheSensorsStartingRate) {
  // Divider 20 is 1024 / 20 = 51.2 Hz, shown as the whole number "51 Hz".
  EXPECT_EQ(state.settings.odr_divider, 20);
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = rateField(*d);
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  // Nothing is typed or cleared, so the rate comes from the divider. A field that was emptied
  // first gives "Set ODR" instead.
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(state.settings.odr_label, "51 Hz");
}

// The field shows the sensor's own rate text, "25.6 Hz" for divider 40;
// Enter on that text, untouched, takes no rate from its digits ("256").
TEST_F(SettingsDialogTest, EnterOnTheShownRateChangesNothing) {
  // The three values describe one rate and have to agree: 1024 / 40 = 25.6.
  state.settings.odr_label = "25.6 Hz";
  state.settings.odr_selected = 25.6;
  state.settings.odr_divider = 40;
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = rateField(*d);
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(state.settings.odr_label, "25.6 Hz");
  EXPECT_EQ(field->text().toStdString(), "25.6 Hz");
  QTest::mouseClick(button(*d, "settings_save_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "Settings_container"); }));
  // The first element is the list's blank line, so at least two are needed before index 1 can be
  // read.
  ASSERT_GE(state.console.sent.size(), 2u);
  // The divider is still 40. Had the digits been taken as a rate and held to 51, it would have
  // become 20.
  EXPECT_EQ(state.console.sent.begin()[1], "H > $SETODR,40,40\r\n");
}

// Clicked while a connect still reads, the settings and accelerometer
// dialogs open once its exchanges are done, with what they read: Close puts
// back what a dialog opened with.
TEST_F(SettingsDialogTest, DialogsClickedDuringAConnectsExchangesOpenWithWhatItRead) {
  state.connection.sensor_connected = true;
  bool done_reading = false;
  // Imitates a connect: it takes the link, waits, gives the link up at the end of the inner block,
  // and then stores what it read with no further co_await in between. The coroutine uses its
  // captures through this lambda object, so the lambda and done_reading must outlive every run;
  // each run is let finish before the test ends.
  auto connect_like = [&]() -> QCoro::Task<> {
    {
      LinkSection section = co_await session.link.exclusive();
      while (!done_reading) co_await waitFor(10ms);
    }
    state.settings.odr_label = "25.6 Hz";
    state.calibration.accel_Ox = 0.25;
    state.calibration.accel_Ox_text = "0.25";
  };
  // The task starts at once and runs to its first wait, so the link is already held when the call
  // returns.
  connect_like();
  ASSERT_TRUE(session.link.busy());

  struct Case {
    const char* button_name;
    const char* dialog_name;
    const char* field_name;
    std::string read;
  };
  for (const Case& c : {Case{"settings_button", "Settings_container", "ODR_text_field_widget", "25.6 Hz"},
                        Case{"accelerometer_calibration_button", "accelerometer_calibration_dialog",
                             "Ox_text_field_widget", "0.25"}}) {
    const char* dialog_name = c.dialog_name;
    // Must be reset before connect_like() is called again, because the coroutine starts running
    // immediately and would pass straight through an open gate.
    done_reading = false;
    // The first round uses the run started above; the second needs a new one because the first has
    // given up the link.
    if (!session.link.busy()) connect_like();
    QTest::mouseClick(button(window, c.button_name), Qt::LeftButton);
    // Something that must not happen cannot be waited for, so the event loop gets 100 ms in which
    // a dialog opening too early would show up.
    QTest::qWait(100);
    EXPECT_EQ(openDialog(window, dialog_name), nullptr) << dialog_name << " opened before the reads were done";
    done_reading = true;
    QDialog* d = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (d = openDialog(window, dialog_name)) != nullptr; })) << dialog_name;
    EXPECT_EQ(d->findChild<QLineEdit*>(c.field_name)->text().toStdString(), c.read) << dialog_name;
    // Rejecting takes the dismissal path, which restores the values the dialog opened with. Had it
    // opened before the reads, this would overwrite them with older values.
    d->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, dialog_name); }));
  }
  // Checked after both dialogs were dismissed: what was restored is what the connect read.
  EXPECT_EQ(state.settings.odr_label, "25.6 Hz");
  EXPECT_EQ(state.calibration.accel_Ox_text, "0.25");
}

TEST_F(SettingsDialogTest, InformationDialogWithAndWithoutASensor) {
  // Waits for the dialog as openSettings() does, but does not activate it, since no keys are sent
  // here.
  auto openInformation = [&]() -> QDialog* {
    QTest::mouseClick(button(window, "information_button"), Qt::LeftButton);
    QDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog(window, "device_information_dialog")) != nullptr; }));
    return dialog;
  };
  QDialog* d = openInformation();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Device Information");
  EXPECT_EQ(d->findChild<QLabel*>("device_information_text")->text(),
            "Device Model: --Device Not Connected--\r\nFirmware Version: --Device Not Connected--\r\n"
            "Serial Number: --Device Not Connected--");
  EXPECT_EQ(d->findChild<QLabel*>("device_information_text")->margin(), 20);
  QTest::mouseClick(button(*d, "device_information_done_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "device_information_dialog"); }));

  state.identity.model = "ZIRN-Motion-T16";
  state.identity.firmware = "2.4.1";
  // The byte 0xB5 stands for U+00B5 in ISO 8859-1. Read as UTF-8 it would be invalid on its own
  // and would not come out as that character.
  state.identity.serial_number = "ZM16001042\xB5";  // received bytes are ISO 8859-1 text
  d = openInformation();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLabel*>("device_information_text")->text(),
            QString::fromUtf16(u"Device Model: ZIRN-Motion-T16\r\nFirmware Version: 2.4.1\r\nSerial Number: ZM16001042\u00B5"));
  // Composed at opening: a later change does not show.
  state.identity.model = kDeviceNotConnected;
  EXPECT_TRUE(d->findChild<QLabel*>("device_information_text")->text().startsWith("Device Model: ZIRN-Motion-T16"));
  // Both dialogs were filled from the stored identity; showing them asks the sensor nothing.
  EXPECT_EQ(state.console.sent.appends(), 0u);
}

}  // namespace
}  // namespace zirn
