#pragma once

#include <QByteArray>

#include "common/MessageReport.h"

// Reports message `id` with an extra text through the compile's message report. The
// line follows the report's rule: 0 the scanner's line, negative none.
void reportBackendMessage(int id, const QByteArray &extra, int line, int severity = SeverityError);
