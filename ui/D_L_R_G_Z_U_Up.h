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
// generator/. Everything runs on the window thread.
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

struct MeterRow;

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
  void UpdateMeter(const MeterRow& row);
  QString SourceText() const;
  void ReadCalibration();
  void ShowOverRange();
  QColor YellowTextColour, BlueTextColour;  // the readouts' colours when in range
};

extern TForm1* Form1;
