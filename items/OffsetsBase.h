// The per-item camera offsets used while aiming, read from the text resource "offsets"
// ("offsets.txt" in the content folder): one line per held item with a quoted name, three Euler
// angles and three position values.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/math/Math.h"

struct Offset {
    std::string name;  // the held item's template name, without "(Clone)"
    host::Vector3 eulerAngles;  // [Units: degrees] local camera rotation while aiming
    host::Vector3 position;     // local camera position while aiming
    host::Quaternion quaternion = host::Quaternion::identity();  // kept in step by recalcQuaternion
    void recalcQuaternion() { quaternion = host::Quaternion::euler(eulerAngles); }
};

class OffsetsBase {
public:
    static inline const std::string fname = "offsets.txt";
    // In file order, then entries made on lookup. Shared, so that a held offset outlives a reload.
    static inline std::vector<std::shared_ptr<Offset>> offsets;

    static void readOffsets();  // replaces the table; a failure keeps the entries read so far
    // Development only: the table back to "offsets.txt" in the data folder, one quoted name and
    // six numbers a line. Nothing in the game calls it.
    static void writeOffsets();
    // The entry of that name ("(Clone)" removed; a "WP_" name also finds the name without it);
    // made with zero values when there is none.
    static std::shared_ptr<Offset> registerOffset(std::string name);
    // Fields split at `delimiter`, with `textQualifier` quoting; none for no line.
    static std::optional<std::vector<std::string>> ParseText(const std::string* line, char delimiter,
                                                             char textQualifier);
};
