/*
 * Tests the tagged byte stream and the results file built on it. The first three tests write
 * values with TTaggedWriter and read them back with TTaggedReader, checking the exact bytes, the
 * integer width chosen, the 80-bit extended layout, the short and long string forms and the
 * reader's failure state. The remaining tests run a shared sample of two data buffers, two watch
 * lists and a fingerprint list through EncodeResults and DecodeResults, and through SaveResults
 * and LoadResults on disk. They check a full round trip, prefixes of the image, corrupted counts
 * and single damaged bytes. ExpectSameBuffer and ExpectSameWatches are the field-by-field
 * comparisons those tests share.
 */
#include "engine/results_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "engine/engine_messages.h"
#include "engine/tagged_stream.h"
#include "ntl/messages.h"

namespace nodra::engine {
namespace {

using TBytes = std::vector<uint8_t>;

TBytes ToBytes(const std::string& s) { return TBytes(s.begin(), s.end()); }
std::string ToString(const TBytes& b) { return std::string(b.begin(), b.end()); }

// Each case fixes the whole byte image: one tag byte, then the value little-endian in the
// narrowest of 8, 16, 32 or 64 bits that holds it. The 128 and -129 cases sit one past the 8-bit
// range. ReadInteger yields a 32-bit value, so 64-bit values read back only their low 32 bits; for
// example, 2^32 + 5 reads as 5 and 2^31 reads as INT32_MIN.
TEST(TaggedStream, IntegersTakeTheSmallestTag) {
  struct Case {
    const char* name;
    int64_t value;
    TBytes bytes;
    int32_t readBack;
  } cases[] = {
      {"zero", 0, {2, 0x00}, 0},
      {"minus one", -1, {2, 0xFF}, -1},
      {"largest 8-bit", 127, {2, 0x7F}, 127},
      {"smallest 8-bit", -128, {2, 0x80}, -128},
      {"128 needs 16 bits", 128, {3, 0x80, 0x00}, 128},
      {"-129 needs 16 bits", -129, {3, 0x7F, 0xFF}, -129},
      {"largest 16-bit", 32767, {3, 0xFF, 0x7F}, 32767},
      {"32768 needs 32 bits", 32768, {4, 0x00, 0x80, 0x00, 0x00}, 32768},
      {"smallest 32-bit", INT32_MIN, {4, 0x00, 0x00, 0x00, 0x80}, INT32_MIN},
      {"2^31 needs 64 bits", 2147483648LL, {19, 0, 0, 0, 0x80, 0, 0, 0, 0}, INT32_MIN},
      {"a wrapped tick", 4294967295LL, {19, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, -1},
      {"64-bit keeps its low 32 bits", (1LL << 32) + 5, {19, 5, 0, 0, 0, 1, 0, 0, 0}, 5},
  };
  for (const auto& c : cases) {
    TTaggedWriter w;
    w.WriteInteger(c.value);
    EXPECT_EQ(ToBytes(w.Bytes()), c.bytes) << c.name;
    TTaggedReader r(w.Bytes());
    EXPECT_EQ(r.ReadInteger(), c.readBack) << c.name;
    // Zero remaining bytes shows the reader consumed exactly the bytes written, no more and no
    // fewer.
    EXPECT_EQ(r.Remaining(), 0u) << c.name;
  }
}

// EncodeExtended gives ten bytes, and DecodeExtended must restore both the value and its sign bit,
// so negative zero is checked against zero. Denormals and the largest finite value are covered
// too.
TEST(TaggedStream, ExtendedValuesAre80BitLittleEndian) {
  struct Case {
    const char* name;
    Extended value;
    std::array<uint8_t, 10> bytes;
  } cases[] = {
      {"one", 1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {"minus 2.5", -2.5L, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
      {"undefined mark 1.7E304", 1.7E304L, {0xFE, 0x3C, 0xD0, 0xEB, 0x74, 0x8A, 0x51, 0xC6, 0xF1, 0x43}},
      {"0.1", 0.1L, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
      {"structural zero 3.4E-4932", 3.4E-4932L, {0x64, 0x91, 0x8E, 0x05, 0x78, 0x5A, 0x71, 0x81, 0x01, 0x00}},
      {"negative denormal", -1e-4940L, {0x62, 0x8E, 0x27, 0x63, 0x06, 0, 0, 0, 0x00, 0x80}},
      {"zero", 0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"negative zero", -0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"infinity", std::numeric_limits<Extended>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {"largest finite", std::numeric_limits<Extended>::max(),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeExtended(c.value), c.bytes) << c.name;
    Extended back = DecodeExtended(c.bytes);
    EXPECT_EQ(back, c.value) << c.name;
    // EXPECT_EQ alone cannot tell 0.0 from -0.0, because the two compare equal; signbit can.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.name;
#if defined(__x86_64__) || defined(__i386__)
    // Where long double is the 80-bit format, the encoding is its memory image.
    std::array<uint8_t, 10> native{};
    // On x86 the 80-bit long double occupies the first ten bytes of its storage, so those bytes
    // must equal the encoding.
    std::memcpy(native.data(), &c.value, 10);
    EXPECT_EQ(native, c.bytes) << c.name;
#endif
  }
  // NaN compares unequal to itself, so only its survival as a NaN is checked, not its bytes.
  EXPECT_TRUE(std::isnan(DecodeExtended(EncodeExtended(std::numeric_limits<Extended>::quiet_NaN()))));

  TTaggedWriter w;
  w.WriteExtended(-2.5L);
  // WriteExtended writes one tag byte followed by the same ten bytes EncodeExtended gives for
  // -2.5.
  EXPECT_EQ(ToBytes(w.Bytes()), (TBytes{5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}));
}

TEST(TaggedStream, StringsBooleansAndTagChecks) {
  TTaggedWriter w;
  // The 255-character string still fits the short form with a one-byte length. The 256-character
  // string needs the long form with a four-byte little-endian length.
  w.WriteString(std::string(255, 'a'));
  w.WriteString(std::string(256, 'b'));
  w.WriteBoolean(true);
  w.WriteBoolean(false);
  w.WriteInteger(300);  // an extended reader takes an integer
  w.WriteRawSingle(1.0f);
  const std::string& s = w.Bytes();
  EXPECT_EQ(static_cast<uint8_t>(s[0]), kTagString);
  EXPECT_EQ(static_cast<uint8_t>(s[1]), 255);
  // The offset 257 is one tag byte, one length byte and 255 characters, so the second string's
  // header starts there.
  EXPECT_EQ(ToBytes(s.substr(257, 5)), (TBytes{kTagLString, 0x00, 0x01, 0x00, 0x00}));
  // WriteRawSingle writes no tag, so the image ends with the four bytes of the float itself.
  EXPECT_EQ(ToBytes(s.substr(s.size() - 4)), (TBytes{0x00, 0x00, 0x80, 0x3F}));

  TTaggedReader r(s);
  EXPECT_EQ(r.ReadString(), std::string(255, 'a'));
  EXPECT_EQ(r.ReadString(), std::string(256, 'b'));
  EXPECT_EQ(r.ReadBoolean(), true);
  EXPECT_EQ(r.ReadBoolean(), false);
  // ReadExtended also accepts an integer tag and widens the value, so 300 reads back as an
  // extended.
  EXPECT_EQ(r.ReadExtended(), 300);
  EXPECT_EQ(r.ReadRawSingle(), 1.0f);
  EXPECT_FALSE(r.Failed());
  // Reading past the end returns an empty optional and sets Failed.
  EXPECT_FALSE(r.ReadInteger().has_value()) << "end of data";
  EXPECT_TRUE(r.Failed());

  struct Case {
    const char* name;
    TBytes bytes;
    // Each bad image must make the chosen read return no value and leave the reader failed: a
    // wrong tag, an unknown tag, a cut value, or a length beyond or below the data.
    int read;  // 0 integer, 1 string, 2 boolean
  } bad[] = {
      {"string for an integer", {6, 0}, 0},
      {"extended for an integer", {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, 0},
      {"integer for a string", {2, 1}, 1},
      {"string longer than the data", {6, 10, 'a'}, 1},
      {"negative long string length", {12, 0xFF, 0xFF, 0xFF, 0xFF}, 1},
      {"integer for a boolean", {2, 1}, 2},
      {"unknown tag", {7}, 0},
      {"cut integer", {4, 1, 2}, 0},
  };
  for (const auto& c : bad) {
    const std::string bytes = ToString(c.bytes);
    TTaggedReader br(bytes);
    bool got = c.read == 0 ? br.ReadInteger().has_value()
               : c.read == 1 ? br.ReadString().has_value()
                             : br.ReadBoolean().has_value();
    EXPECT_FALSE(got) << c.name;
    EXPECT_TRUE(br.Failed()) << c.name;
  }
}

// --- the whole file -------------------------------------------------------

std::unique_ptr<TDataBuffer> SampleBuffer(int variant) {
  // Every field is set to a value other than its default. Variants 0 and 1 differ in most fields,
  // so a decoder that mixes up or swaps the buffers fails a comparison.
  auto b = std::make_unique<TDataBuffer>();
  b->TaskId = 7 + variant;
  b->CreationText = "2024-03-01 / 12:00:0" + std::to_string(variant);
  b->Stopped = variant == 1;
  b->StoredFlag = true;
  b->UnstoredFlag = variant == 0;
  b->StartX = variant == 0 ? 0 : 10;
  b->StopX = 1.0L / 3;
  b->OriginCode = 3.5L;
  b->Kind = variant == 0 ? kKindTransient : kKindFrequency;
  b->BiasStart = variant == 0;
  b->IterationTotal = 123456;
  b->IterationsAtReset = 100;
  b->CountAtReset = 2;
  b->Tick = 0xFFFFFFF0u;  // needs the 64-bit tag
  b->XAtReset = 1e-9L;
  b->Rate = 12.75L;
  TSimulationData& d = b->Data;
  d.MaxSampleCount = 1e11f;
  d.MinSampleCount = 250;
  d.Precision = 0.0005L;
  d.VLimit = 0.005L;
  d.CrvLimit = 2.5L;
  d.Parameter = variant == 0 ? "" : "R1.R";
  d.LogXAxis = variant == 1;
  d.SecParameter = "C1.C";
  d.SecParameterCount = 3;
  d.SecParameterValue[0] = 1e-9L;
  d.SecParameterValue[1] = 2.2e-9L;
  d.SecParameterValue[2] = 1.0L / 7;
  d.SecParameterType = 1;
  d.SecParameterIndex = 2;
  d.Frequency = 1234.5L;
  d.BiasPtStart = false;
  d.XStart = -1;
  d.XStop = 1e300L;
  for (int n = 1; n <= 10; ++n) {
    // Variant 1 stores -70000 times n, which needs 32-bit integers, while variant 0 stays in the
    // 8-bit form.
    d.Int(n) = n * (variant == 0 ? 1 : -70000);
    d.Ext(n) = n / 3.0L;
  }
  d.Bool(2) = true;
  d.Str(1) = "first";
  // 300 characters force the long string form inside the simulation data.
  d.Str(5) = std::string(300, 'x');
  // The variants differ in points' length: three values for variant 0, four for variant 1.
  const int n = variant == 0 ? 3 : 4;
  for (int p = 0; p < 5; ++p) {
    std::vector<Extended> values;
    // The 1e-10 term and the division by three make values that float cannot hold exactly, so the
    // single-precision rounding on load is visible.
    for (int k = 0; k < n; ++k) values.push_back((p + 1) * (k - 1.5L) / 3 + 1e-10L * k);
    // X is p / 3, which only extended precision keeps exactly; ExpectSameBuffer compares it bit
    // for bit.
    b->AppendPoint(p / 3.0L, values);
  }
  return b;
}

// Builds four watches using current, constant and variable terms, one of them with two terms. The
// ac flag changes indices and constants, so the dc and ac lists cannot be swapped unnoticed.
TWatchList SampleWatches(bool ac) {
  TWatchList list;
  TWatch v("out:V");
  v.AddTerm<TCurrentWatch>(0, ac ? 1 : -1, 1);
  list.push_back(std::move(v));
  TWatch i("R1.p:I");
  i.AddTerm<TCurrentWatch>(2, ac ? 3 : -1, -1);
  i.AddTerm<TConstantWatch>(0.5L);
  list.push_back(std::move(i));
  TWatch s("vcc:V");
  s.AddTerm<TConstantWatch>(ac ? 0 : 5);
  list.push_back(std::move(s));
  TWatch x("x");
  x.AddTerm<TVariableWatch>(1);
  list.push_back(std::move(x));
  return list;
}

struct TSample {
  TDataBufferList buffers;
  TWatchList dc = SampleWatches(false);
  TWatchList ac = SampleWatches(true);
  // The 400-character entry takes the long string form. The first entry is digits stored as text.
  std::vector<std::string> fingerprint = {"-1234567890123456789", std::string(400, 'f')};
  TSample() {
    buffers.push_back(SampleBuffer(0));
    buffers.push_back(SampleBuffer(1));
  }
  std::string Encode() const { return EncodeResults(buffers, dc, ac, fingerprint); }
};

// Scalars and Data must match exactly, and so must each point's X. Values are compared with the
// saved ones rounded to float, because the file keeps them in single precision.
void ExpectSameBuffer(const TDataBuffer& loaded, const TDataBuffer& saved, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(loaded.TaskId, saved.TaskId);
  EXPECT_EQ(loaded.CreationText, saved.CreationText);
  EXPECT_EQ(loaded.Stopped, saved.Stopped);
  EXPECT_EQ(loaded.StoredFlag, saved.StoredFlag);
  EXPECT_EQ(loaded.UnstoredFlag, saved.UnstoredFlag);
  EXPECT_EQ(loaded.StartX, saved.StartX);
  EXPECT_EQ(loaded.StopX, saved.StopX);
  EXPECT_EQ(loaded.OriginCode, saved.OriginCode);
  EXPECT_EQ(loaded.Kind, saved.Kind);
  EXPECT_EQ(loaded.BiasStart, saved.BiasStart);
  EXPECT_EQ(loaded.IterationTotal, saved.IterationTotal);
  EXPECT_EQ(loaded.IterationsAtReset, saved.IterationsAtReset);
  EXPECT_EQ(loaded.CountAtReset, saved.CountAtReset);
  EXPECT_EQ(loaded.Tick, saved.Tick);
  EXPECT_EQ(loaded.XAtReset, saved.XAtReset);
  EXPECT_EQ(loaded.Rate, saved.Rate);
  EXPECT_EQ(loaded.Data, saved.Data);
  ASSERT_EQ(loaded.Count(), saved.Count());
  for (int32_t i = 0; i < saved.Count(); ++i) {
    EXPECT_EQ(loaded.Point(i).X, saved.Point(i).X) << "X keeps extended precision";
    ASSERT_EQ(loaded.Point(i).N(), saved.Point(i).N());
    for (int32_t k = 0; k < saved.Point(i).N(); ++k)
      EXPECT_EQ(loaded.Point(i).Values[k], static_cast<float>(saved.Point(i).Values[k]))
          << "values are rounded to single precision";
  }
}

void ExpectSameWatches(const TWatchList& loaded, const TWatchList& saved) {
  ASSERT_EQ(loaded.size(), saved.size());
  for (std::size_t w = 0; w < saved.size(); ++w) {
    EXPECT_EQ(loaded[w].Name, saved[w].Name);
    ASSERT_EQ(loaded[w].Terms.size(), saved[w].Terms.size());
    std::vector<Extended> probe = {1, 10, 100, 1000};
    // The terms are polymorphic, so the watches are compared by evaluating both on the same probe
    // values, plus term types below.
    EXPECT_EQ(loaded[w].ValueOf(probe), saved[w].ValueOf(probe)) << saved[w].Name;
    for (std::size_t t = 0; t < saved[w].Terms.size(); ++t)
      EXPECT_EQ(loaded[w].Terms[t]->Type(), saved[w].Terms[t]->Type());
  }
}

TEST(ResultsFile, RoundTripKeepsEveryField) {
  TSample sample;
  TDataBufferList buffers;
  // Two buffers are decoded after the one already present, so they land at indices 1 and 2.
  buffers.push_back(SampleBuffer(1));  // loading appends to what is there
  TWatchList dc(3), ac(1);             // and replaces the watch lists
  std::vector<std::string> fingerprint = {"old"};
  std::vector<std::string> status;
  DecodeResults(sample.Encode(), buffers, dc, ac, fingerprint,
                [&](const std::string& text) { status.push_back(text); });

  ASSERT_EQ(buffers.size(), 3u);
  ExpectSameBuffer(*buffers[1], *sample.buffers[0], "buffer 0");
  ExpectSameBuffer(*buffers[2], *sample.buffers[1], "buffer 1");
  ExpectSameWatches(dc, sample.dc);
  ExpectSameWatches(ac, sample.ac);
  // Fingerprint entries are appended after the existing "old", unlike the watch lists.
  EXPECT_EQ(fingerprint, (std::vector<std::string>{"old", sample.fingerprint[0], sample.fingerprint[1]}));
  // The status callback gets one message per loaded buffer, then one once the watch lists are
  // loaded.
  EXPECT_EQ(status, (std::vector<std::string>{Msg(kMsgBufferLoaded), Msg(kMsgBufferLoaded), Msg(kMsgNodeListLoaded)}));
  EXPECT_EQ(Msg(kMsgNodeListLoaded), "Załadowano listę węzłów.");
}

TEST(ResultsFile, PointsOfUnevenLengthKeepTheFileReadable) {
  TDataBufferList buffers;
  buffers.push_back(std::make_unique<TDataBuffer>());
  buffers[0]->AppendPoint(0, std::vector<Extended>{1, 2});
  buffers[0]->AppendPoint(1, std::vector<Extended>{3});
  buffers[0]->AppendPoint(2, std::vector<Extended>{4, 5, 6});
  std::vector<std::string> fingerprint = {"42"};
  std::string bytes = EncodeResults(buffers, {}, {}, fingerprint);
  TDataBufferList back;
  TWatchList dc, ac;
  std::vector<std::string> fp;
  DecodeResults(bytes, back, dc, ac, fp, nullptr);
  ASSERT_EQ(back.size(), 1u);
  // Every point comes back with two values, the first point's length: the short one is padded with
  // 0 and the long one is cut.
  EXPECT_EQ(back[0]->Point(1).Values, (std::vector<Extended>{3, 0}));
  EXPECT_EQ(back[0]->Point(2).Values, (std::vector<Extended>{4, 5}));
  EXPECT_EQ(fp, fingerprint);
}

TEST(ResultsFile, TruncatedFileKeepsWhatWasReadInFull) {
  TSample sample;
  const std::string full = sample.Encode();
  // Where each section ends in the file.
  std::vector<std::size_t> bufferEnds;
  // The image starts with the buffer count, a 2-byte 8-bit integer.
  std::size_t offset = 2;  // buffer count
  for (int variant = 0; variant < 2; ++variant) {
    TDataBufferList one;
    one.push_back(SampleBuffer(variant));
    // Encoding one buffer with empty lists adds the buffer count, two watch counts and the
    // fingerprint count, each two bytes. Subtracting them leaves the buffer's own size.
    offset += EncodeResults(one, {}, {}, {}).size() - 8;  // minus four 2-byte counts
    bufferEnds.push_back(offset);
  }
  TTaggedWriter fingerprintSection;
  fingerprintSection.WriteInteger(2);
  for (const auto& text : sample.fingerprint) fingerprintSection.WriteString(text);
  // The fingerprint section is the last one in the image, so the watch lists end where its bytes
  // begin.
  const std::size_t watchesEnd = full.size() - fingerprintSection.Bytes().size();

  // Decodes every proper prefix of the image. A buffer is kept only when all of its bytes are
  // present, and the node-list message appears only once both watch lists are complete.
  for (std::size_t len = 0; len < full.size(); ++len) {
    TDataBufferList buffers;
    TWatchList dc, ac;
    std::vector<std::string> fingerprint;
    int nodeListMessages = 0;
    DecodeResults(std::string_view(full).substr(0, len), buffers, dc, ac, fingerprint,
                  [&](const std::string& text) { nodeListMessages += text == Msg(kMsgNodeListLoaded); });
    std::size_t complete = 0;
    while (complete < bufferEnds.size() && bufferEnds[complete] <= len) ++complete;
    ASSERT_EQ(buffers.size(), complete) << "length " << len;
    for (std::size_t i = 0; i < buffers.size(); ++i)
      ExpectSameBuffer(*buffers[i], *sample.buffers[i], "length " + std::to_string(len));
    EXPECT_LE(dc.size(), sample.dc.size());
    EXPECT_LE(ac.size(), sample.ac.size());
    EXPECT_EQ(nodeListMessages, len >= watchesEnd ? 1 : 0) << "length " << len;
    if (len >= watchesEnd) {
      ExpectSameWatches(dc, sample.dc);
      ExpectSameWatches(ac, sample.ac);
    }
    // The prefix always lacks at least the last byte, so the last fingerprint string is never
    // complete.
    EXPECT_LT(fingerprint.size(), sample.fingerprint.size());
  }
}

TEST(ResultsFile, CorruptCountsNeitherCrashNorAllocateAbsurdly) {
  TDataBufferList one;
  auto b = std::make_unique<TDataBuffer>();
  b->TaskId = 9;
  one.push_back(std::move(b));
  // An empty buffer ends with N, point count and identifier (2 bytes each),
  // followed by the three empty list counts.
  const std::string base = EncodeResults(one, {}, {}, {});
  // An empty buffer's image ends with N, point count and identifier, then the three list counts.
  // That is 12 bytes, so N starts 12 bytes from the end and the point count 10 bytes from the end.
  const std::size_t nAt = base.size() - 12, countAt = base.size() - 10;
  // A 32-bit tagged count far larger than the data that follows it.
  const std::string huge = ToString({4, 0xFF, 0xFF, 0xFF, 0x7F});
  // The count 1 in its 8-bit form, so a huge N pairs with a single point.
  const std::string one8 = ToString({2, 1});
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"huge buffer count", huge + base.substr(2)},
      {"negative buffer count", ToString({2, 0xFF}) + base.substr(2)},
      {"huge point count", base.substr(0, countAt) + huge + base.substr(countAt + 2)},
      {"negative point count", base.substr(0, countAt) + ToString({2, 0xF0}) + base.substr(countAt + 2)},
      {"huge N with one point", base.substr(0, nAt) + huge + one8 + base.substr(countAt + 2)},
      {"huge watch count", base.substr(0, base.size() - 6) + huge + ToString({2, 0, 2, 0})},
      {"huge fingerprint count", base.substr(0, base.size() - 2) + huge},
  };
  for (const auto& c : cases) {
    TDataBufferList buffers;
    TWatchList dc, ac;
    std::vector<std::string> fingerprint;
    DecodeResults(c.bytes, buffers, dc, ac, fingerprint, nullptr);
    // Whatever the corrupt count, decoding yields at most the one buffer, with no points and with
    // empty lists.
    EXPECT_LE(buffers.size(), 1u) << c.name;
    for (const auto& loaded : buffers) EXPECT_EQ(loaded->Count(), 0) << c.name;
    EXPECT_TRUE(dc.empty() && ac.empty() && fingerprint.empty()) << c.name;
  }
  // The untouched image loads.
  TDataBufferList buffers;
  TWatchList dc, ac;
  std::vector<std::string> fingerprint;
  DecodeResults(base, buffers, dc, ac, fingerprint, nullptr);
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0]->TaskId, 9);
}

TEST(ResultsFile, AnySingleDamagedByteIsSurvived) {
  TSample sample;
  // Long texts would only repeat identical cases, so they are shortened to keep the byte-by-byte
  // loop short.
  for (auto& b : sample.buffers) b->Data.Str(5) = "s";  // long texts only repeat the same bytes
  sample.fingerprint[1] = "f";
  const std::string full = sample.Encode();
  for (std::size_t at = 0; at < full.size(); ++at) {
    // Every byte is overwritten with each of four values. The only demand is that decoding returns
    // and never invents more than the two buffers.
    for (uint8_t v : {0x00, 0x0C, 0x7F, 0xFF}) {
      std::string damaged = full;
      damaged[at] = static_cast<char>(v);
      TDataBufferList buffers;
      TWatchList dc, ac;
      std::vector<std::string> fingerprint;
      DecodeResults(damaged, buffers, dc, ac, fingerprint, nullptr);
      EXPECT_LE(buffers.size(), 2u);
    }
  }
}

TEST(ResultsFile, SavesAtomicallyAndLoadsFromDisk) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs in separate folders.
  fs::path dir = fs::temp_directory_path() / ("nodra_results_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "P.sdt").string();
  TSample sample;
  ASSERT_TRUE(SaveResults(file, sample.buffers, sample.dc, sample.ac, sample.fingerprint));
  // The file on disk holds exactly the encoded image.
  EXPECT_EQ(fs::file_size(file), sample.Encode().size());
  std::size_t entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  // One entry means whatever SaveResults wrote on the way did not remain beside the result.
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";

  TDataBufferList buffers;
  TWatchList dc, ac;
  std::vector<std::string> fingerprint;
  ASSERT_TRUE(LoadResults(file, buffers, dc, ac, fingerprint, nullptr));
  ASSERT_EQ(buffers.size(), 2u);
  // Index 1 holds the second sample buffer, variant 1.
  ExpectSameBuffer(*buffers[1], *sample.buffers[1], "from disk");

  // Both a missing file and a save into a missing directory must report failure.
  EXPECT_FALSE(LoadResults((dir / "missing.sdt").string(), buffers, dc, ac, fingerprint, nullptr));
  EXPECT_FALSE(SaveResults((dir / "no" / "such" / "dir.sdt").string(), sample.buffers, sample.dc, sample.ac,
                           sample.fingerprint));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nodra::engine
