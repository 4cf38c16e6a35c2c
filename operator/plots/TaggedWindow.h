#ifndef VOLTARYX_PLOTS_TAGGEDWINDOW_H
#define VOLTARYX_PLOTS_TAGGEDWINDOW_H

#include "forms/Form.h"

#include <QString>

#include <functional>

namespace voltaryx::plots {

/*
 * Shows the loaded window whose tag is `tag`, brought to the front; when
 * no loaded window has it, `create` makes one (captioned, not yet shown),
 * which is then tagged `tag` and shown modeless. `create` may give null:
 * then nothing is shown. Returns the window shown, or null.
 */
forms::Form *ShowTaggedWindow(const QString &tag, const std::function<forms::Form *()> &create);

} // namespace voltaryx::plots

#endif
