#include "platform/XmlEntities.h"

#include "platform/XmlTagEnd.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace XmlEntities {

bool areDeclared(const QString &text)
{
    // Every search starts where the one before ended, so the scan is one pass.
    int i = 0;
    while (true) {
        const int open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            return false;
        const QStringRef rest = text.midRef(open);
        if (rest.startsWith(QLatin1String("<!ENTITY")))
            return true;
        // They end at their first closer in every reader. Character data stands in the content
        // only, after every declaration; a reader that meets it before stops there.
        static const std::pair<QLatin1String, QLatin1String> skipped[] = {
            {QLatin1String("<!--"), QLatin1String("-->")},
            {QLatin1String("<![CDATA["), QLatin1String("]]>")},
            {QLatin1String("<?"), QLatin1String("?>")}};
        const auto kind = std::find_if(std::begin(skipped), std::end(skipped),
                                       [&](const auto &markup) { return rest.startsWith(markup.first); });
        if (kind != std::end(skipped)) {
            const int closed = text.indexOf(kind->second, open + kind->first.size());
            if (closed < 0)
                return false;
            i = closed + kind->second.size();
            continue;
        }
        if (!rest.startsWith(QLatin1String("<!"))) {
            i = open + 1;
            continue;
        }
        // The document type or a declaration of its subset: its quoted literals may hold any
        // markup, a "<!--" too, which opens no comment there. It is read on after its first "["
        // or ">" outside them, where the subset's declarations begin or the content does.
        const int j = XmlTagEnd::find(text, open + 2, QLatin1String("[>"));
        if (j < 0)
            return false;
        i = j + 1;
    }
}

} // namespace XmlEntities
