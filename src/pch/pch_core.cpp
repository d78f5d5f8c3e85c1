// Holds the precompiled Qt headers shared by the engine libraries.
