#pragma once
// What a PDF draws: its content streams, inflated, for tests that check a
// printed or copied plot is not blank.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

namespace nodra::app::test {

// Every stream of a PDF, inflated where it is compressed.
inline QByteArray PdfContent(const QByteArray& pdf) {
  QByteArray all;
  qsizetype at = 0;
  for (;;) {
    qsizetype start = pdf.indexOf("stream", at);
    if (start < 0) break;
    start += 6;
    if (pdf.mid(start, 2) == "\r\n")
      start += 2;
    else if (pdf[start] == '\n')
      ++start;
    const qsizetype end = pdf.indexOf("endstream", start);
    if (end < 0) break;
    const QByteArray raw = pdf.mid(start, end - start);
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(1u << 22, sized.data());  // a size hint for qUncompress
    const QByteArray inflated = qUncompress(sized + raw);
    all += inflated.isEmpty() ? raw : inflated;
    at = end + 9;
  }
  return all;
}

// The stroke colour B0B000 set in a content stream.
inline bool StrokesDarkYellow(const QByteArray& content) {
  static const QRegularExpression re(QStringLiteral(R"(0\.6901\d* 0\.6901\d* 0 (SCN|RG))"));
  return re.match(QString::fromLatin1(content)).hasMatch();
}

}  // namespace nodra::app::test
