// The owner of the precompiled Qt widget header: nothing of its own.
