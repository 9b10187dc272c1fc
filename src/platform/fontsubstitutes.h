#pragma once

// The forms and style sheets name Windows fonts ("微软雅黑", "Microsoft YaHei", "黑体", "Arial");
// map them to the fonts installed here (Noto Sans CJK, Liberation Sans). Call once after the
// application object exists.
void installFontSubstitutes();
