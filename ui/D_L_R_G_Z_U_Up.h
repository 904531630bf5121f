// The main window TForm1: three instrument rows and the generator's controls.
//
// The window is a view of the instrument (Engine, instrument/Instrument.h), which owns
// the audio components, the capture store, the measurement and the calibration in use:
//   idle pass: the engine's current reading -> each row's value and readout (ui::Measure)
//              -> its face and needle (ui::Update) on Image1/Image3/Image2
//              (the loop waits for the next message after a pass that changed nothing)
//   sliders --TrackBar1/2Change--> the engine's generator setting, source readouts
//   menus --commands--> which rows show needle meters, readouts, or nothing
//   engine --CalibrationChanged--> source readouts, caption
//
// Each row is an object (ui::WindowRow, ui/Rows.h): its controls, the state of its needle
// meter and its commands, held in Rows in the order of instrument::Row. The window's own
// names for these (Image1, Panel3, YellowValue, BlueNeedleX, the menu items and handlers)
// are the names this window's fixed layout uses; they are references into the rows and
// one-line calls of the rows' code. ConnectEvents() wires every event. Everything runs
// on the window thread.
//
// Row map. The handler names are run-together Czech without accents, and several of them
// say something else than what the handler does; the words in quotes translate the name,
// the text after them says what the command does.
//
//   yellow row, left input channel, top: canvas Image1, readout Panel3 (mV), unit box
//   Panel8 with the unit label Panel11 ("mV" or "V", set by ranging);
//   menu Volbamicchpstrojamprmetr1 ("choice of instruments: ammeter"), "volba VOLTMETRU
//   ( levý kanál-žlutý )":
//     rukovstejnosmrnamprmetr1Click  ("needle DC ammeter")          shows the needle meter
//     digitlnstdavamprmetr50Hz1Click ("digital AC ammeter 50 Hz")   shows the digital readout
//     NEZOBRAZITAMPRMETR1Click       ("do not show the ammeter")    shows the empty case
//
//   blue row, right input channel, middle: canvas Image3, readout Panel2 (V), unit box
//   Panel9 (its unit never changes); menu volba ("choice"), "volba VOLTMETRU ( pravý
//   kanál-modrý )":
//     rukovstejnosmrnvoltmetr1Click  ("needle DC voltmeter")        shows the needle meter
//     rukovstdavvoltmetr1Click       ("needle AC voltmeter")        shows the digital readout
//     NEZOBRAZITVOLTMETR1Click       ("do not show the voltmeter")  shows the empty case
//
//   source row, the generator, bottom: canvas Image2 with the rim Image4, readouts Panel10
//   (amplitude, V), Panel6 (amplitude, V) and Panel5 (frequency, Hz), unit box Panel1,
//   sliders TrackBar1 (amplitude) and TrackBar2 (frequency), footer strip Image5;
//   menu mixnpult1 ("mixing desk"), "volba ZDROJE"; clicking the title does nothing:
//     zobrazitvoltmetrstejnosmrnhozdroje3Click ("show the DC source voltmeter")
//                                    shows the needle meter
//     digitlnvoltmetrstejnosmrnhozdroje2Click  ("digital DC source voltmeter")
//                                    shows the amplitude readout Panel10
//     digitlnvoltmetrstdavhozdroje50Hz1Click   ("digital AC source voltmeter 50 Hz")
//                                    shows the amplitude and frequency readouts Panel6, Panel5
//     zobrazitvoltmetrstejnosmrnhozdroje4Click ("show the DC source voltmeter")
//                                    hides the row: empty case and the footer strip
//
//   menu nvod1 ("instructions"), "návod": one item,
//   propojtevstupLINEINaLINEOUT...1 ("connect LINE IN to LINE OUT, set the mixer's WAVE,
//   MASTER and LINE IN to maximum"), whose caption is the set-up hint; it has no command.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "instrument/Instrument.h"
#include "meters/Ranging.h"
#include "ui/Rows.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TImage.h"
#include "vcl/TMenu.h"
#include "vcl/TPanel.h"
#include "vcl/TSpeedButton.h"
#include "vcl/TTrackBar.h"

class TForm1 : public vcl::TForm {
  Q_OBJECT
 public:
  TForm1();
  ~TForm1() override;

  // The instrument this window shows, and its parts under the window's names.
  std::unique_ptr<instrument::Instrument> Engine;
  audioio::TAudioIn* AudioIn1;
  audioio::TAudioOut* AudioOut1;
  const measure::Store& SampleStore;

  // The rows, in the order of instrument::Row (ui/Rows.h): each row's controls, the state
  // of its needle meter and its menu.
  instrument::RowValues<ui::WindowRow> Rows;
  ui::WindowRow& Yellow() { return Rows[instrument::Row::Yellow]; }
  ui::WindowRow& Blue() { return Rows[instrument::Row::Blue]; }
  ui::WindowRow& Source() { return Rows[instrument::Row::Source]; }

  // Controls, in creation order; those of a row are its parts.
  vcl::TImage*& Image1 = Yellow().canvas;
  vcl::TImage*& Image3 = Blue().canvas;
  vcl::TImage*& Image2 = Source().canvas;
  vcl::TImage*& Image4 = Source().rim;
  vcl::TImage* Image5;
  vcl::TEdit* Edit2;
  vcl::TTrackBar* TrackBar1;
  vcl::TPanel* Panel7;
  vcl::TPanel*& Panel8 = Yellow().unitBox;
  vcl::TPanel*& Panel9 = Blue().unitBox;
  vcl::TPanel*& Panel1 = Source().unitBox;
  vcl::TPanel*& Panel2 = Blue().readouts[0];
  vcl::TPanel*& Panel3 = Yellow().readouts[0];
  vcl::TPanel*& Panel6 = Source().readouts[1];
  vcl::TPanel*& Panel5 = Source().readouts[2];
  vcl::TPanel*& Panel10 = Source().readouts[0];
  vcl::TTrackBar* TrackBar2;
  vcl::TPanel *Panel14, *Panel18;
  // Children of the unit boxes Panel8, Panel9 and Panel1.
  vcl::TSpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  vcl::TPanel*& Panel11 = Yellow().unitLetters;
  vcl::TPanel* Panel15;
  vcl::TPanel*& Panel12 = Blue().unitLetters;
  vcl::TPanel* Panel16;
  vcl::TPanel*& Panel13 = Source().unitLetters;
  vcl::TPanel* Panel17;

  // Menu bar.
  std::unique_ptr<vcl::TMainMenu> MainMenu1;
  vcl::TMenuItem *nvod1, *propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1;
  vcl::TMenuItem*& volba = Blue().title;
  vcl::TMenuItem*& rukovstejnosmrnvoltmetr1 = Blue().items[0];
  vcl::TMenuItem*& rukovstdavvoltmetr1 = Blue().items[1];
  vcl::TMenuItem*& NEZOBRAZITVOLTMETR1 = Blue().items[2];
  vcl::TMenuItem*& Volbamicchpstrojamprmetr1 = Yellow().title;
  vcl::TMenuItem*& rukovstejnosmrnamprmetr1 = Yellow().items[0];
  vcl::TMenuItem*& digitlnstdavamprmetr50Hz1 = Yellow().items[1];
  vcl::TMenuItem*& NEZOBRAZITAMPRMETR1 = Yellow().items[2];
  vcl::TMenuItem*& mixnpult1 = Source().title;
  vcl::TMenuItem*& zobrazitvoltmetrstejnosmrnhozdroje3 = Source().items[0];
  vcl::TMenuItem*& digitlnvoltmetrstejnosmrnhozdroje2 = Source().items[1];
  vcl::TMenuItem*& digitlnvoltmetrstdavhozdroje50Hz1 = Source().items[2];
  vcl::TMenuItem*& zobrazitvoltmetrstejnosmrnhozdroje4 = Source().items[3];
  vcl::TMenuItem* kalibrace1 = nullptr;
  vcl::TMenuItem* frekvenncharakteristika1 = nullptr;  // "frekvenční charakteristika…"
  vcl::TMenuItem* prbhmen1 = nullptr;                  // "průběh měření…"
  vcl::TMenuItem* hlasovvstup1 = nullptr;              // "hlasový výstup"
  vcl::TMenuItem* osciloskop1 = nullptr;               // "osciloskop…"
  vcl::TMenuItem* genertor1 = nullptr;                 // "generátor…"
  vcl::TMenuItem* spektrum1 = nullptr;                 // "spektrum…"

  // The caption tells what is wrong with the sound devices, looked at whenever the engine
  // watches them (Instrument::Watched: with each capture buffer, or four times a second
  // while none comes), from the end of start-up until the window closes.
  bool SoundWatched = false;
  void ShowSoundState();
  QString LoggedSoundProblem;       // the last problem written to standard error
  instrument::SoundFacts SoundNow;  // the sound's state as last looked at: what the rows lack

  // What the last refresh pass showed: the engine's reading at that pass.
  instrument::Reading Shown;
  // Values on the needle meters (millivolts) and the meters' ranging state.
  double& YellowValue = Yellow().value;
  double& BlueValue = Blue().value;
  double& SourceValue = Source().value;
  std::int32_t& YellowNeedleX = Yellow().needleX;
  std::int32_t& YellowNeedleDrawnX = Yellow().needleDrawnX;
  std::int32_t& BlueNeedleX = Blue().needleX;
  std::int32_t& BlueNeedleDrawnX = Blue().needleDrawnX;
  std::int32_t& SourceNeedleX = Source().needleX;
  std::int32_t& SourceNeedleDrawnX = Source().needleDrawnX;
  meters::Range& YellowFace = Yellow().face;
  meters::Range& BlueFace = Blue().face;
  meters::Range& SourceFace = Source().face;
  bool& YellowAnalogOff = Yellow().analogOff;
  bool& BlueAnalogOff = Blue().analogOff;
  bool& SourceAnalogOff = Source().analogOff;
  // Generator settings.
  std::int32_t Amplitude = 0;
  std::int32_t Frequency = 0;

  // Start-up and the refresh cycle.
  void FormCreate(QObject* Sender);
  void MyIdleEvent(QObject* Sender, bool& Done);

  // The window's named steps, each one row's code (ui/Rows.h) under the name the fixed
  // layout gives it; the refresh pass, start-up and the commands run the rows' code itself.
  // Measurement: a row takes the engine's reading.
  void MeasureYellowChannel();
  void MeasureBlueChannel();

  // Ranging.
  void UpdateYellowMeter();
  void UpdateBlueMeter();
  void UpdateSourceMeter();

  // Cases, faces and needles.
  void DrawYellowCase();
  void DrawBlueCase();
  void DrawSourceCase();
  void DrawFooterStrip();
  void DrawSourceScale300mV();
  void DrawSourceNeedle();

  // Generator.
  void TrackBar1Change(QObject* Sender);
  void TrackBar2Change(QObject* Sender);

  // Instrument selection commands.
  void rukovstejnosmrnvoltmetr1Click(QObject* Sender);
  void rukovstdavvoltmetr1Click(QObject* Sender);
  void NEZOBRAZITVOLTMETR1Click(QObject* Sender);
  void rukovstejnosmrnamprmetr1Click(QObject* Sender);
  void digitlnstdavamprmetr50Hz1Click(QObject* Sender);
  void NEZOBRAZITAMPRMETR1Click(QObject* Sender);
  void mixnpult1Click(QObject* Sender);
  void zobrazitvoltmetrstejnosmrnhozdroje3Click(QObject* Sender);
  void digitlnvoltmetrstejnosmrnhozdroje2Click(QObject* Sender);
  void digitlnvoltmetrstdavhozdroje50Hz1Click(QObject* Sender);
  void zobrazitvoltmetrstejnosmrnhozdroje4Click(QObject* Sender);
  // Writes the source readouts for what the generator plays (a tool's setting, or the sliders').
  void ShowGeneratorSetting();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void FitMenuBar();
  // Connects every event the window handles: audio buffers, the sound watch, sliders,
  // menu commands and the idle pass.
  void ConnectEvents();
  // Shows the calibration in use: source readouts, caption, a damaged settings file.
  void ShowCalibration();
  void TellDamagedCalibration();
  void TellLogFailed(const QString& error);
  void TellLogResumed(long long missing);
  void TellLog(const QString& text);
  void ShowSourceReadouts();
  void ShowFrequency(int frequency);  // the frequency readout
  void ShowOverRange();
};

extern TForm1* Form1;
