package org.diner.game;

import org.libsdl.app.SDLActivity;

// SDL's activity runs the game's main() from libmain.so on its own thread; this only names
// the libraries to load, in link order.
public class DinerActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_ttf", "SDL2_mixer", "main"};
    }
}
