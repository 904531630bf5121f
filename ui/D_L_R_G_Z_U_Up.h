// The main window TForm1: three instrument rows and the generator's controls.
//
// The window is a view of the instrument (Engine, instrument/Instrument.h), which owns
// the audio components, the capture store, the measurement and the calibration in use:
//   idle pass: the engine's current reading -> MeasureBlue/YellowChannel -> values, readouts
//              UpdateBlue/Yellow/SourceMeter -> faces and needles on Image3/Image1/Image2
//              (the loop waits for the next message after a pass that changed nothing)
//   sliders --TrackBar1/2Change--> the engine's generator setting, source readouts
//   menus --commands--> which rows show needle meters, readouts, or nothing
//   engine --CalibrationChanged--> source readouts, caption
//
// The window keeps the controls and its drawing state as public fields under the names
// the rest of the program uses; its methods are thin calls into meters/ through the row
// table in ui/Rows.cpp, which says what each row is on screen. ConnectEvents() wires
// every event. Everything runs on the window thread.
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

  // Controls, in creation order.
  vcl::TImage *Image1, *Image3, *Image2, *Image4, *Image5;
  vcl::TEdit* Edit2;
  vcl::TTrackBar* TrackBar1;
  vcl::TPanel *Panel7, *Panel8, *Panel9, *Panel1, *Panel2, *Panel3, *Panel6, *Panel5, *Panel10;
  vcl::TTrackBar* TrackBar2;
  vcl::TPanel *Panel14, *Panel18;
  // Children of the unit boxes Panel8, Panel9 and Panel1.
  vcl::TSpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  vcl::TPanel *Panel11, *Panel15, *Panel12, *Panel16, *Panel13, *Panel17;

  // Menu bar.
  std::unique_ptr<vcl::TMainMenu> MainMenu1;
  vcl::TMenuItem *nvod1, *propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1;
  vcl::TMenuItem *volba, *rukovstejnosmrnvoltmetr1, *rukovstdavvoltmetr1, *NEZOBRAZITVOLTMETR1;
  vcl::TMenuItem *Volbamicchpstrojamprmetr1, *rukovstejnosmrnamprmetr1, *digitlnstdavamprmetr50Hz1,
      *NEZOBRAZITAMPRMETR1;
  vcl::TMenuItem *mixnpult1, *zobrazitvoltmetrstejnosmrnhozdroje3, *digitlnvoltmetrstejnosmrnhozdroje2,
      *digitlnvoltmetrstdavhozdroje50Hz1, *zobrazitvoltmetrstejnosmrnhozdroje4;
  vcl::TMenuItem* kalibrace1 = nullptr;
  vcl::TMenuItem* frekvenncharakteristika1 = nullptr;  // "frekvenční charakteristika…"
  vcl::TMenuItem* prbhmen1 = nullptr;                  // "průběh měření…"
  vcl::TMenuItem* hlasovvstup1 = nullptr;              // "hlasový výstup"

  // The caption tells what is wrong with the sound devices, looked at whenever the engine
  // watches them (Instrument::Watched: with each capture buffer, or four times a second
  // while none comes), from the end of start-up until the window closes.
  bool SoundWatched = false;
  void ShowSoundState();
  QString LoggedSoundProblem;  // the last problem written to standard error
  // The input delivers: its readings may be shown as current.
  bool InputLive() const { return Engine->InputLive(); }

  // What the last refresh pass showed: the engine's reading at that pass.
  instrument::Reading Shown;
  // Values on the needle meters (millivolts).
  double YellowValue = 0, BlueValue = 0, SourceValue = 0;
  // Ranging state of the three meters.
  std::int32_t YellowNeedleX = 0, YellowNeedleDrawnX = 0;
  std::int32_t BlueNeedleX = 0, BlueNeedleDrawnX = 0;
  std::int32_t SourceNeedleX = 0, SourceNeedleDrawnX = 0;
  meters::Range YellowFace = meters::Range::None, BlueFace = meters::Range::None,
                SourceFace = meters::Range::None;
  bool YellowAnalogOff = false, BlueAnalogOff = false, SourceAnalogOff = false;
  // Generator settings.
  std::int32_t Amplitude = 0;
  std::int32_t Frequency = 0;

  // Start-up and the refresh cycle.
  void FormCreate(QObject* Sender);
  void MyIdleEvent(QObject* Sender, bool& Done);

  // Measurement: the rows take the engine's reading.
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
  void kalibrace1Click(QObject* Sender);
  void frekvenncharakteristika1Click(QObject* Sender);
  void prbhmen1Click(QObject* Sender);
  void hlasovvstup1Click(QObject* Sender);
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
  void ShowOverRange();
  instrument::RowValues<QColor> TextColours;  // the readouts' colours when in range
};

extern TForm1* Form1;
