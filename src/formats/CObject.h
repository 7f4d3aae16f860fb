#pragma once

#include <cstdint>

#include "formats/ByteStream.h"
#include "platform/Status.h"

namespace mwp {

// Base class of the game's resource records. It fixes the protocol by which a
// record is read from a byte source, written to a byte sink and dumped as text; derived
// records override the header and body operations. The order of the virtual
// operations below is part of the design: derived classes append after Print Body.
//
// Reading operations return an error (without a file name; the caller adds it)
// when the source ends early or the data cannot describe a valid record.
class CObject {
 public:
  CObject();
  virtual ~CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual Status Load(const char* path);          // opens "rb", Read, closes
  virtual Status Read(ByteSource& source);        // Off1, ReadHeader, ReadBody, Off2
  virtual Status ReadHeader(ByteSource& source);  // CID words and NumDP
  virtual Status ReadBody(ByteSource& source);    // nothing
  virtual Status Write(ByteSink& sink);           // nothing
  virtual Status WriteHeader(ByteSink& sink);     // CID words and NumDP
  virtual Status WriteBody(ByteSink& sink);       // nothing
  virtual void Print();                           // PrintHeader, "\n", PrintBody
  virtual void PrintHeader();                     // the three header lines
  virtual void PrintBody();                       // nothing

  uint32_t CID[2];
  int32_t NumDP;
  int32_t Off1;
  int32_t Off2;
};

}  // namespace mwp
