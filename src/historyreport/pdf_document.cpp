/*
 * Makes A4 PDF documents in memory and writes bytes to files whole. PdfOnA4 sets up the writer,
 * lets the caller's function draw and returns the finished bytes, which WriteWhole can put on
 * disk. The helpers for text and file names work on their own.
 */
#include "historyreport/pdf_document.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace dialset {

void SetUpA4(QPdfWriter& writer, const QString& title) {
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("DialSet"));
}

QByteArray PdfOnA4(const QString& title, const std::function<void(QPdfWriter&)>& draw) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer ends the document when it goes.
    QPdfWriter writer(&buffer);
    SetUpA4(writer, title);
    draw(writer);
  }
  return pdf;
}

// Merging changes this one property and keeps sizes and weights. It reaches only the text present
// now, so call it after the content is set.
void WithoutShaping(QTextDocument& document) {
  QTextCursor all(&document);
  all.select(QTextCursor::Document);
  QTextCharFormat plain;
  plain.setFontStyleStrategy(QFont::PreferNoShaping);
  all.mergeCharFormat(plain);
}

std::string FileNamePart(const std::string& text, size_t longest) {
  std::string kept;
  for (const char c : text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    // "St. Mary" with longest 5 gives "StMar": only kept bytes count towards the limit, and bytes
    // beyond ASCII are dropped.
    if (allowed && kept.size() < longest) kept += c;
  }
  return kept;
}

std::string WriteWhole(const std::filesystem::path& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  // The target is replaced only by commit; returning without it, as after a short write, discards
  // the temporary file.
  if (file.write(bytes) != bytes.size() || !file.commit()) return file.errorString().toStdString();
  return {};
}

}  // namespace dialset
