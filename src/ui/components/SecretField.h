#pragma once

class QLineEdit;

namespace tallyvane {

// Fields for a secret key.
namespace SecretField {

// Masks the field's text with small bullets. The style's own mask is the large black circle, which the app's font
// draws nearly as tall as the field.
void mask(QLineEdit *field);

} // namespace SecretField

} // namespace tallyvane
