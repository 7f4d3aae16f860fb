#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/Status.h"

namespace mwp {

// Base class of the game's resource records. It fixes the protocol by which a
// record is read from and written to a stdio stream and dumped as text; derived
// records override the header and body operations. The order of the virtual
// operations below is part of the design: derived classes append after Print Body.
//
// Reading operations return an error (without a file name; the caller adds it)
// when the stream ends early or the data cannot describe a valid record.
class CObject {
 public:
  CObject();
  virtual ~CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual Status Load(const char* path);     // opens "rb", Read, closes
  virtual Status Read(FILE* stream);         // Off1, ReadHeader, ReadBody, Off2
  virtual Status ReadHeader(FILE* stream);   // CID words and NumDP
  virtual Status ReadBody(FILE* stream);     // nothing
  virtual Status Write(FILE* stream);        // nothing
  virtual Status WriteHeader(FILE* stream);  // CID words and NumDP
  virtual Status WriteBody(FILE* stream);    // nothing
  virtual void Print();                      // PrintHeader, "\n", PrintBody
  virtual void PrintHeader();                // the three header lines
  virtual void PrintBody();                  // nothing

  uint32_t CID[2];
  int32_t NumDP;
  int32_t Off1;
  int32_t Off2;
};

}  // namespace mwp
