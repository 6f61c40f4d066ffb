// Why a JSON text was refused: the reader's message and the position, in
// UTF-16 code units from 0, at which reading failed. A value the reader
// returns; it is never thrown.
#pragma once

#include <cstdint>
#include <string>

namespace Json::Analysis {

class JsonAnalysisException {
 public:
  JsonAnalysisException(std::string message, std::int32_t index)
      : message_(std::move(message)), index_(index) {}

  const std::string& Message() const { return message_; }
  std::int32_t Index() const { return index_; }

 private:
  std::string message_;
  std::int32_t index_;
};

}  // namespace Json::Analysis
