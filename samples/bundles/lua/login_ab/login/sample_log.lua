-- Log helpers of the sample: every line starts with "[sample] ", so the
-- client's output shows what the scripts did.
local SampleLog = {}

local PREFIX = "[sample] "
local format = string.format

function SampleLog.Info(pattern, ...)
  print_log(PREFIX .. format(pattern, ...))
end

function SampleLog.Warn(pattern, ...)
  print_warning(PREFIX .. format(pattern, ...))
end

function SampleLog.Error(pattern, ...)
  print_error(PREFIX .. format(pattern, ...))
end

return SampleLog
