// GNOME Shell 43 has no --unsafe-mode flag; the tests' private session needs Eval to list windows,
// hide the overview and make real input.
/* exported init */
class Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new Extension();
}
