#pragma once
// The rules of the analysis dialogs over plain texts and values, so that the
// windows only move texts in and out: how each dialog is filled, the Fourier
// dialog's coupling of frequency, start and stop, the OK checks of every
// analysis dialog, and the repeat dialog's list and commit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/simulation_data.h"
#include "ntl/extended.h"

namespace nodra::results {

using engine::TDataBuffer;
using engine::TDataBufferList;
using engine::TSimulationData;

// ---- Fourier dialog -------------------------------------------------------

enum class TFourierField { None, Frequency, Start, Stop };

// The three edits of the dialog and the rules that keep them consistent.
// Writing into another edit runs that edit's rule, as a change event would.
class TFourierDialogRules {
 public:
  std::string Frequency, Start, Stop;
  bool Lock = false;                    // the check box beside the frequency
  std::optional<Extended> SourceStopX;  // end of the source's interval, if there is a source

  // Fills the edits from the record (9 significant digits) without running
  // any rule, and clears the in-progress mark.
  void Show(const TSimulationData& record);
  // The user changed an edit.
  void SetFrequencyText(std::string text);
  void SetStartText(std::string text);
  void SetStopText(std::string text);

 private:
  void Write(TFourierField field, std::string text);
  void FrequencyChanged();
  void StartChanged();
  void StopChanged();
  bool inProgress_ = false;
};

// The drop-down list of sample counts, and the item showing n (-1 if none).
const std::vector<std::string>& FourierSampleItems();
int FourierSampleItemIndex(int32_t n);

// Opening from a transient window: the record takes the source's interval,
// 1024 samples and the source's task identifier.
void FourierShowFromTransient(TSimulationData& record, const TDataBuffer& source);
// Opening from a Fourier window: its source is the first transient buffer of that task.
TDataBuffer* FindFourierDialogSource(const TDataBufferList& buffers, int32_t taskId);

struct TDialogCheck {
  int Message = 0;  // 0: accepted; otherwise the message-table number to show
  TFourierField Field = TFourierField::None;  // the edit that gets the focus
  bool Ok() const { return Message == 0; }
};

// OK of the Fourier dialog. Rounds the source's stop X to 8 significant
// digits in place, checks the texts and, when they pass, writes the record
// (samples, interval, unknown count, start X 0 and stop X f0 * (n - 1) / 2).
TDialogCheck FourierDialogOk(const TFourierDialogRules& edits, int32_t sampleCount, TDataBuffer* source,
                             TSimulationData& record, int32_t dcUnknownCount);

// ---- frequency and AC parametric dialogs ----------------------------------

struct TSweepDialogTexts {
  std::string Start, Stop, SampleCount;
  std::string Frequency;  // AC parametric only
  std::string Parameter;  // AC parametric only
};

struct TSweepDialogValues {
  Extended Start = 0, Stop = 0, SampleCount = 0, Frequency = 0;
};

struct TSweepDialogCheck {
  int Message = 0;  // 0, 65224 or 65225
  TSweepDialogValues Values;
  bool Ok() const { return Message == 0; }
};

// Frequency dialog: 1 < samples <= maximum, 0 < start < stop.
TSweepDialogCheck CheckFrequencyDialog(const TSweepDialogTexts& texts, float maxSampleCount);
// AC parametric dialog: a listed parameter (any case), 1 < samples <= maximum,
// start < stop, frequency > 0.
TSweepDialogCheck CheckAcParametricDialog(const TSweepDialogTexts& texts, float maxSampleCount,
                                          const std::vector<std::string>& parameterNames);

// DC parametric dialog: a listed parameter (any case), 1 < samples <= maximum, start < stop.
TSweepDialogCheck CheckDcParametricDialog(const TSweepDialogTexts& texts, float maxSampleCount,
                                          const std::vector<std::string>& parameterNames);
// Transient dialog: 1 < samples <= maximum, 0 <= start < stop.
TSweepDialogCheck CheckTransientDialog(const TSweepDialogTexts& texts, float maxSampleCount);

// What the dialogs write into the record they edit.
void ApplyFrequencyDialog(TSimulationData& record, const TSweepDialogValues& values, bool logSweep,
                          bool repeat);
void ApplyAcParametricDialog(TSimulationData& record, const TSweepDialogValues& values,
                             const std::string& parameter, bool repeat);

void ApplyDcParametricDialog(TSimulationData& record, const TSweepDialogValues& values,
                             const std::string& parameter, bool repeat);
void ApplyTransientDialog(TSimulationData& record, const TSweepDialogValues& values, bool biasStart, bool repeat);

// How a sweep dialog (kinds 1 to 4) opens: from the active plot window's
// record when it shows the dialog's kind, else from the project's default
// record and the remembered start and stop texts.
struct TSweepDialogFill {
  TSimulationData Record;      // the record the dialog edits
  TSweepDialogTexts Texts;
  bool KeepParameter = false;  // the parameter box keeps its text (AC parametric from the defaults)
  bool SeparateWindow = true;  // "Wyświetl wyniki w osobnym oknie"
  bool SeparateEnabled = false;
  bool Repeat = false;         // the record has a repeat parameter
  bool LogSweep = false;
  bool BiasStart = true;
};
TSweepDialogFill FillSweepDialog(uint8_t kind, const TSimulationData* activeWindowRecord,
                                 const TSimulationData& defaultRecord, const std::string& rememberedStart,
                                 const std::string& rememberedStop);

// ---- repeat dialog --------------------------------------------------------

// "Dodaj": inserts the value of `text` into the ascending list of value
// texts (6 significant digits). The index inserted at, or nullopt when the
// text does not parse or the value is already listed.
std::optional<std::size_t> InsertRepeatValue(std::vector<std::string>& items, std::string_view text);

// "OK": the parameter must be one of `parameterNames` (trimmed, any case) and
// the list must fit a record; then the record takes the parameter, the values
// and their count. Returns 0 or the message to show (the record unchanged).
int CommitRepeatDialog(TSimulationData& record, std::string_view parameterText,
                       const std::vector<std::string>& parameterNames, const std::vector<std::string>& items);

}  // namespace nodra::results
