// This file declares ReadXmlEnvelope, which reads a posted log envelope with Qt's XML parser.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <vector>

// The four values of an envelope as an XML reader sees them (CDATA sections joined).
struct XmlEnvelope {
  std::string SourceFile;
  std::string DestinationFile;
  std::string DestinationPath;
  std::string FileContents;
};

// Reads the envelope as UTF-8 XML; a parse error, a root other than QNL or other children than
// the four elements in their order fail the calling test.
inline XmlEnvelope ReadXmlEnvelope(const std::string& body) {
  XmlEnvelope envelope;
  QXmlStreamReader reader(QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())));
  std::vector<std::string> names;
  std::string* values[] = {&envelope.SourceFile, &envelope.DestinationFile,
                           &envelope.DestinationPath, &envelope.FileContents};
  if (reader.readNextStartElement() && reader.name() == u"QNL") {
    while (reader.readNextStartElement()) {
      names.push_back(reader.name().toString().toStdString());
      const std::string text = reader.readElementText().toStdString();
      if (names.size() <= std::size(values)) *values[names.size() - 1] = text;
    }
  } else {
    ADD_FAILURE() << "the root element is not QNL";
  }
  while (!reader.atEnd()) reader.readNext();
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at "
                                  << reader.characterOffset();
  EXPECT_EQ((std::vector<std::string>{"SourceFile", "DestinationFile", "DestinationPath",
                                      "FileContents"}),
            names);
  return envelope;
}
