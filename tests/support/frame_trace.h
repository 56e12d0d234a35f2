#pragma once
// The calls a job frame makes on the window, as RecordingHost records them: the one copy the
// tests compare their traces with.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvan::testing {

// The job frame opening: its five controls disabled, the bar emptied.
inline const std::vector<std::string> kJobFrameOpens = {
    "setEnabled 按钮1 0",   "setEnabled 按钮2 0",   "setEnabled 按钮3 0",
    "setEnabled 分组框1 0", "setEnabled 选择夹2 0", "setProgressBar 0"};
// The job frame closing, after the bar is full and the rows are given back: the five controls
// enabled again.
inline const std::vector<std::string> kJobFrameEnables = {
    "setEnabled 按钮1 1", "setEnabled 按钮2 1", "setEnabled 按钮3 1", "setEnabled 分组框1 1",
    "setEnabled 选择夹2 1"};

// The whole trace of a job in the job frame: opened, the list view emptied when `emptied`,
// the bar full, `count` rows given back, closed, and `message` shown when there is one
// ("info 剔除完成！重复数：1", "error ...").
inline std::vector<std::string> jobFrameTrace(int32_t count, bool emptied = true,
                                              const std::string& message = {}) {
  std::vector<std::string> calls = kJobFrameOpens;
  if (emptied) calls.push_back("clearItems");
  calls.push_back("setProgressBar 100");
  calls.push_back("setItemCount " + std::to_string(count));
  calls.insert(calls.end(), kJobFrameEnables.begin(), kJobFrameEnables.end());
  if (!message.empty()) calls.push_back("showMessage " + message);
  return calls;
}

}  // namespace quorvan::testing
