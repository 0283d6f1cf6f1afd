// Random draws of the script machine (array shuffles), from the game's one generator.
#pragma once

namespace SVM {

int randomRange(int a, int b);   // uniform in [a, b); a when b <= a

}  // namespace SVM
