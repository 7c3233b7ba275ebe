# The environment's layers, lowest first; folders of one layer may include each other. Read by
# the layer check and by its planted test, so that the test tries every layer the check knows.
layers=(
    "platform"
    "compiler"
    "app app/theme app/settings app/takeover"
    "editor views dialogs module"
    "mainwindow"
    "ide console help installation"
)
# The main window's rooms, earliest first: a room includes rooms of its own or an earlier one.
rooms=(editing search compile modulecontrol debug evaluation)
