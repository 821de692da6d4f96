/*
 * Serialises result buffers, both watch lists and the fingerprint strings into one tagged byte
 * stream, and reads them back. EncodeResults writes, in order, the buffer count and each buffer
 * (its fields, its simulation record, then its points), the DC and AC watch lists, and the
 * fingerprint count and strings. TResultsReader reads the same fields in the same order, so every
 * change to a writer must be mirrored in its reader. Counts are checked against the bytes left
 * before anything is allocated, and decoding stops at the first failure.
 */
#include "engine/results_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "engine/engine_messages.h"
#include "engine/tagged_stream.h"
#include "ntl/atomic_file.h"
#include "ntl/messages.h"

namespace nodra::engine {

namespace {

// Smallest encodings of a point: tagged X plus N raw singles.
constexpr std::size_t kPointXBytes = 11;

// The field order here is the file format and matches ReadRecord field for field. Ints, Exts,
// Bools and Strs are written without counts, so both sides depend on those members having the same
// element counts.
void WriteRecord(TTaggedWriter& w, const TSimulationData& d) {
  w.WriteExtended(d.MaxSampleCount);
  w.WriteExtended(d.MinSampleCount);
  w.WriteExtended(d.Precision);
  w.WriteExtended(d.VLimit);
  w.WriteExtended(d.CrvLimit);
  w.WriteString(d.Parameter);
  w.WriteBoolean(d.LogXAxis);
  w.WriteString(d.SecParameter);
  // The repeat values go as a count and then that many extended values; ReadRecord refuses a count
  // above kMaxRepeatValues.
  std::vector<Extended> repeat = d.RepeatValues();
  w.WriteInteger(static_cast<int64_t>(repeat.size()));
  for (Extended v : repeat) w.WriteExtended(v);
  w.WriteInteger(d.SecParameterType);
  w.WriteInteger(d.SecParameterIndex);
  w.WriteExtended(d.Frequency);
  w.WriteBoolean(d.BiasPtStart);
  w.WriteExtended(d.XStart);
  w.WriteExtended(d.XStop);
  for (int32_t v : d.Ints) w.WriteInteger(v);
  for (Extended v : d.Exts) w.WriteExtended(v);
  for (bool v : d.Bools) w.WriteBoolean(v);
  for (const std::string& v : d.Strs) w.WriteString(v);
}

void WriteBuffer(TTaggedWriter& w, const TDataBuffer& b) {
  w.WriteString(b.CreationText);
  w.WriteBoolean(b.Stopped);
  w.WriteBoolean(b.StoredFlag);
  w.WriteBoolean(b.UnstoredFlag);
  w.WriteExtended(b.StartX);
  w.WriteExtended(b.StopX);
  WriteRecord(w, b.Data);
  w.WriteExtended(b.OriginCode);
  w.WriteInteger(b.Kind);
  w.WriteBoolean(b.BiasStart);
  w.WriteInteger(b.IterationTotal);
  w.WriteInteger(b.IterationsAtReset);
  w.WriteInteger(b.CountAtReset);
  w.WriteInteger(static_cast<int64_t>(b.Tick));
  w.WriteExtended(b.XAtReset);
  w.WriteExtended(b.Rate);
  const int32_t count = b.Count();
  // n comes from the first point and is written once for the whole buffer, so extra values of
  // later points are dropped; an empty buffer writes n = 0.
  const int32_t n = count > 0 ? b.Point(0).N() : 0;
  w.WriteInteger(n);
  w.WriteInteger(count);
  for (int32_t i = 0; i < count; ++i) {
    const TDataPoint& p = b.Point(i);
    w.WriteExtended(p.X);
    // Every point takes exactly n values, or the file could not be read back.
    for (int32_t k = 0; k < n; ++k) w.WriteRawSingle(k < p.N() ? ToSingle(p.Values[k]) : 0.0f);
  }
  w.WriteInteger(b.TaskId);
}

void WriteWatches(TTaggedWriter& w, const TWatchList& list) {
  w.WriteInteger(static_cast<int64_t>(list.size()));
  for (const TWatch& watch : list) {
    w.WriteString(watch.Name);
    // Only terms the reader knows are counted and written.
    auto known = std::count_if(watch.Terms.begin(), watch.Terms.end(), [](const auto& t) {
      return t->Type() == TVariableWatch::kType || t->Type() == TCurrentWatch::kType ||
             t->Type() == TConstantWatch::kType;
    });
    w.WriteInteger(known);
    // This dynamic_cast chain must accept exactly the types counted above, or the count written
    // would disagree with the terms that follow.
    for (const auto& term : watch.Terms) {
      if (auto* v = dynamic_cast<const TVariableWatch*>(term.get())) {
        w.WriteInteger(TVariableWatch::kType);
        w.WriteInteger(v->Index);
      } else if (auto* c = dynamic_cast<const TCurrentWatch*>(term.get())) {
        w.WriteInteger(TCurrentWatch::kType);
        w.WriteInteger(c->RealIndex);
        w.WriteInteger(c->ImagIndex);
        w.WriteInteger(c->Sign);
      } else if (auto* k = dynamic_cast<const TConstantWatch*>(term.get())) {
        w.WriteInteger(TConstantWatch::kType);
        w.WriteExtended(k->Value);
      }
    }
  }
}

// Every read below fails once the reader has failed, so a group of reads is
// tested once through r.Failed().
class TResultsReader {
 public:
  explicit TResultsReader(std::string_view bytes) : r_(bytes) {}

  // Each default only fills the returned value; the failure itself stays visible through Failed().
  int32_t Int() { return r_.ReadInteger().value_or(0); }
  Extended Ext() { return r_.ReadExtended().value_or(0); }
  bool Bool() { return r_.ReadBoolean().value_or(false); }
  std::string Str() { return r_.ReadString().value_or(std::string()); }
  // A count of items that each take at least `minBytes`; nullopt when it
  // cannot be right for what is left of the data.
  std::optional<int32_t> Count(std::size_t minBytes) {
    // Example: with 100 bytes left and minBytes 11, any count above 9 is refused. A minBytes of 0
    // is treated as 1, so the division is never by zero.
    auto n = r_.ReadInteger();
    if (!n || *n < 0 || static_cast<std::size_t>(*n) > r_.Remaining() / std::max<std::size_t>(minBytes, 1))
      return std::nullopt;
    return n;
  }
  bool Failed() const { return r_.Failed(); }
  TTaggedReader& Raw() { return r_; }

  bool ReadRecord(TSimulationData& d) {
    // These two are read as extended and rounded back through ToSingle.
    d.MaxSampleCount = ToSingle(Ext());
    d.MinSampleCount = ToSingle(Ext());
    d.Precision = Ext();
    d.VLimit = Ext();
    d.CrvLimit = Ext();
    d.Parameter = Str();
    d.LogXAxis = Bool();
    d.SecParameter = Str();
    auto repeat = r_.ReadInteger();
    // The count is bounded before it indexes SecParameterValue, so a damaged count cannot write
    // past kMaxRepeatValues entries.
    if (!repeat || *repeat < 0 || *repeat > kMaxRepeatValues) return false;
    d.SecParameterCount = *repeat;
    for (int32_t i = 0; i < *repeat; ++i) d.SecParameterValue[i] = Ext();
    d.SecParameterType = Int();
    d.SecParameterIndex = Int();
    d.Frequency = Ext();
    d.BiasPtStart = Bool();
    d.XStart = Ext();
    d.XStop = Ext();
    for (int32_t& v : d.Ints) v = Int();
    for (Extended& v : d.Exts) v = Ext();
    for (bool& v : d.Bools) v = Bool();
    for (std::string& v : d.Strs) v = Str();
    return !Failed();
  }

  std::unique_ptr<TDataBuffer> ReadBuffer() {
    auto b = std::make_unique<TDataBuffer>();
    b->CreationText = Str();
    b->Stopped = Bool();
    b->StoredFlag = Bool();
    b->UnstoredFlag = Bool();
    b->StartX = Ext();
    b->StopX = Ext();
    // A damaged record stops the buffer here, before any point is read.
    if (Failed() || !ReadRecord(b->Data)) return nullptr;
    b->OriginCode = Ext();
    b->Kind = static_cast<uint8_t>(Int());
    b->BiasStart = Bool();
    b->IterationTotal = Int();
    b->IterationsAtReset = Int();
    b->CountAtReset = Int();
    b->Tick = static_cast<uint32_t>(Int());
    b->XAtReset = Ext();
    b->Rate = Ext();
    auto n = r_.ReadInteger();
    // n is bounded at four bytes per raw single. The point count is then bounded by the smallest
    // size of one point: 11 bytes of tagged X plus 4 per value. Example: n = 3 gives 23 bytes per
    // point, so 230 bytes left allow at most 10 points.
    if (Failed() || !n || *n < 0 || static_cast<std::size_t>(*n) > r_.Remaining() / 4) return nullptr;
    auto count = Count(kPointXBytes + 4 * static_cast<std::size_t>(*n));
    if (!count) return nullptr;
    b->SetCapacity(static_cast<std::size_t>(*count));
    const bool stored = b->StoredFlag, unstored = b->UnstoredFlag;  // appending sets them
    for (int32_t i = 0; i < *count; ++i) {
      TDataPoint p;
      p.X = Ext();
      p.Values.resize(static_cast<std::size_t>(*n));
      // A failed raw read leaves 0 here; the Failed() test below then drops the whole buffer.
      for (Extended& v : p.Values) v = r_.ReadRawSingle().value_or(0.0f);
      if (Failed()) return nullptr;
      b->AppendPoint(std::move(p));
    }
    // Restoring the saved flags keeps the values read from the file instead of the ones that
    // AppendPoint left.
    b->StoredFlag = stored;
    b->UnstoredFlag = unstored;
    b->TaskId = Int();
    if (Failed()) return nullptr;
    return b;
  }

  // Clears `list`, then fills it; false when the data ended or was damaged.
  bool ReadWatches(TWatchList& list) {
    auto count = Count(4);  // name and term count take at least two bytes each
    if (!count) return false;
    // The list is cleared only after its count is accepted, so a bad count keeps the previous
    // watches; a later failure leaves a partial list.
    list.clear();
    for (int32_t i = 0; i < *count; ++i) {
      TWatch watch(Str());
      auto terms = Count(2);
      if (Failed() || !terms) return false;
      for (int32_t t = 0; t < *terms; ++t) {
        int32_t type = Int();
        if (type == TVariableWatch::kType) {
          watch.AddTerm<TVariableWatch>(Int());
        } else if (type == TCurrentWatch::kType) {
          // Reading into locals keeps the three values in file order, because the evaluation order
          // of function arguments is unspecified.
          int32_t re = Int();
          int32_t im = Int();
          int32_t sign = Int();
          watch.AddTerm<TCurrentWatch>(re, im, sign);
        } else if (type == TConstantWatch::kType) {
          watch.AddTerm<TConstantWatch>(Ext());
        } else {
          // A term of unknown type has no known size to skip, so the whole list fails.
          return false;
        }
        if (Failed()) return false;
      }
      list.push_back(std::move(watch));
    }
    return true;
  }

 private:
  TTaggedReader r_;
};

}  // namespace

std::string EncodeResults(const TDataBufferList& buffers, const TWatchList& dcWatches,
                          const TWatchList& acWatches, const std::vector<std::string>& fingerprint) {
  TTaggedWriter w;
  w.WriteInteger(static_cast<int64_t>(buffers.size()));
  for (const auto& b : buffers) WriteBuffer(w, *b);
  WriteWatches(w, dcWatches);
  WriteWatches(w, acWatches);
  w.WriteInteger(static_cast<int64_t>(fingerprint.size()));
  for (const std::string& s : fingerprint) w.WriteString(s);
  return w.Bytes();
}

void DecodeResults(std::string_view bytes, TDataBufferList& buffers, TWatchList& dcWatches,
                   TWatchList& acWatches, std::vector<std::string>& fingerprint,
                   const TStatusCallback& status) {
  // Each message is sent only when a callback is set.
  auto say = [&](int id) {
    if (status) status(Msg(id));
  };
  TResultsReader r(bytes);
  // Each buffer takes at least one byte, so the buffer count is bounded by the bytes left.
  auto count = r.Count(1);
  if (!count) return;
  for (int32_t i = 0; i < *count; ++i) {
    auto b = r.ReadBuffer();
    // A damaged buffer ends decoding. Buffers already appended stay, and the watch lists and
    // fingerprint are left untouched.
    if (!b) return;
    buffers.push_back(std::move(b));
    say(kMsgBufferLoaded);
  }
  // A failure in the DC list leaves the AC list unread; the node-list message is sent only when
  // both lists were read.
  if (!r.ReadWatches(dcWatches) || !r.ReadWatches(acWatches)) return;
  say(kMsgNodeListLoaded);
  auto strings = r.Count(2);
  if (!strings) return;
  for (int32_t i = 0; i < *strings; ++i) {
    // Reading through Raw() shows a failed string directly, so the loop ends without pushing a
    // default.
    auto s = r.Raw().ReadString();
    if (!s) return;
    fingerprint.push_back(std::move(*s));
  }
}

bool SaveResults(const std::string& fileName, const TDataBufferList& buffers, const TWatchList& dcWatches,
                 const TWatchList& acWatches, const std::vector<std::string>& fingerprint) {
  try {
    ntl::WriteFileAtomically(fileName, EncodeResults(buffers, dcWatches, acWatches, fingerprint));
    return true;
  } catch (const std::exception&) {
    // Any exception from encoding or writing becomes false.
    return false;  // a results file that cannot be written is not worth a message
  }
}

bool LoadResults(const std::string& fileName, TDataBufferList& buffers, TWatchList& dcWatches,
                 TWatchList& acWatches, std::vector<std::string>& fingerprint, const TStatusCallback& status) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // bad() catches a read error during the copy. A decoding failure still returns true, because
  // DecodeResults keeps what it read.
  if (in.bad()) return false;
  DecodeResults(bytes.str(), buffers, dcWatches, acWatches, fingerprint, status);
  return true;
}

}  // namespace nodra::engine
