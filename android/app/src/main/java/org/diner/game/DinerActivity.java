package org.diner.game;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;

import org.libsdl.app.SDLActivity;

// SDL's activity runs the game's main() from libmain.so on its own thread; this names the
// libraries to load, in link order, and tells the game where the display cut-out is.
public class DinerActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_ttf", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        // The insets arrive once the window is laid out and again whenever they change
        // (a rotation, the bars shown or hidden). The view's own handling still runs.
        View root = getWindow().getDecorView();
        root.setOnApplyWindowInsetsListener((view, insets) -> {
            reportInsets(insets);
            return view.onApplyWindowInsets(insets);
        });
    }

    // The cut-out's safe insets where the system knows them (API 28 and later), else the
    // status bar's height above and nothing below. Window pixels, as SDL's window has them.
    private static void reportInsets(WindowInsets insets) {
        int top = insets.getSystemWindowInsetTop();
        int bottom = 0;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            DisplayCutout cutout = insets.getDisplayCutout();
            if (cutout != null) {
                top = cutout.getSafeInsetTop();
                bottom = cutout.getSafeInsetBottom();
            }
        }
        try {
            nativeSetSafeArea(top, bottom);
        } catch (UnsatisfiedLinkError e) {
            // The game's library did not load; SDL's activity shows that error itself.
        }
    }

    // engine/app/PhoneInsets.cpp: the insets the game keeps its top and bottom bars out of.
    private static native void nativeSetSafeArea(int top, int bottom);
}
