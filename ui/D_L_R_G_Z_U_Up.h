// The main window TForm1: three instrument rows and the generator's controls.
//
//   capture buffer --AudioIn1BufferFilled--> SampleStore
//   idle pass: MeasureBlue/YellowChannel -> values, readouts
//              UpdateBlue/Yellow/SourceMeter -> faces and needles on Image3/Image1/Image2
//              (the loop waits for the next message after a pass that changed nothing)
//   sliders --TrackBar1/2Change--> Amplitude, Frequency, source readouts
//   output buffer request --AudioOut1FillBuffer--> sine samples
//   menus --commands--> which rows show needle meters, readouts, or nothing
//   calibration (CalibrationStore, per device) --factors--> values after the pass
//
// The window keeps the controls and all shared state as public fields under the names
// the rest of the program uses; its methods are thin calls into measure/, meters/ and
// generator/, mostly through the row table in ui/Rows.cpp, which says what each row is.
// ConnectEvents() wires every event. Everything runs on the window thread.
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

#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>

#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "measure/Calibration.h"
#include "measure/Channel.h"
#include "measure/SampleStore.h"
#include "meters/Ranging.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TImage.h"
#include "vcl/TMenu.h"
#include "vcl/TPanel.h"
#include "vcl/TSpeedButton.h"
#include "vcl/TTrackBar.h"

namespace ui {
class MeasureLog;
}

class TForm1 : public vcl::TForm {
  Q_OBJECT
 public:
  TForm1();
  ~TForm1() override;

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

  // Audio components.
  std::unique_ptr<audioio::TAudioIn> AudioIn1;
  std::unique_ptr<audioio::TAudioOut> AudioOut1;
  // Looks at the sound devices four times a second: the caption tells what is wrong,
  // and an input that stopped delivering is seen even when nothing else happens.
  QTimer* SoundWatch = nullptr;
  void ShowSoundState();
  QString LoggedSoundProblem;  // the last problem written to standard error
  // The input delivers: its readings may be shown as current.
  bool InputLive() const;
  // The measurement log (kavolt --log FILE); none without the option.
  std::unique_ptr<ui::MeasureLog> Log;

  // Shared state: capture store, channels and values (millivolts).
  measure::Store SampleStore;
  measure::ChannelSamples YellowSamples{}, BlueSamples{};
  measure::SquareSums YellowSquareSums{}, BlueSquareSums{};
  measure::PassMemo YellowPass, BluePass;
  double YellowValue = 0, BlueValue = 0, SourceValue = 0;
  double YellowGain = 0, BlueGain = 0;
  // Calibration: the factors stored for the devices in use (none: values as measured),
  // the values before the factors, and whether the newest capture buffer clipped a row.
  measure::Calibration Calibration;
  QString CalibrationSource, CalibrationSink;  // the devices Calibration was read for
  double YellowRawValue = 0, BlueRawValue = 0;
  bool YellowOverRange = false, BlueOverRange = false;
  std::uint64_t MeasuredGeneration = 0;  // the capture buffer the last pass reported
  // Reads the factors stored for the devices in use and shows them (source readouts,
  // caption); the next pass applies them to the input rows.
  void ApplyCalibration();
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

  // Measurement.
  bool AudioIn1BufferFilled(void* Buffer, int& Size);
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
  void DrawYellowScale10mV();
  void DrawYellowScale30mV();
  void DrawYellowScale300mV();
  void DrawYellowScale1V();
  void DrawYellowScale3V();
  void DrawYellowScale10V();
  void DrawYellowScale30V();
  void DrawBlueScale300mV();
  void DrawBlueScale1V();
  void DrawBlueScale3V();
  void DrawBlueScale10V();
  void DrawBlueScale30V();
  void DrawSourceScale300mV();
  void DrawSourceScale1V();
  void DrawSourceScale3V();
  void DrawSourceScale10V();
  void DrawSourceScale30V();
  void DrawYellowNeedle();
  void DrawBlueNeedle();
  void DrawSourceNeedle();

  // Generator.
  bool AudioOut1FillBuffer(void* Buffer, int& Size);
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
  // Writes the source readouts for Amplitude and Frequency (a tool's setting, or the sliders').
  void ShowGeneratorSetting();

 signals:
  // A pass has measured a new capture buffer while the input delivers.
  void BufferMeasured();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void FitMenuBar();
  void CreateAudio();
  // Connects every event the window handles: audio buffers, the sound watch, sliders,
  // menu commands and the idle pass.
  void ConnectEvents();
  QString SourceText() const;
  void ReadCalibration();
  void ShowOverRange();
  QColor YellowTextColour, BlueTextColour;  // the readouts' colours when in range
};

extern TForm1* Form1;
