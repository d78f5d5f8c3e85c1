// Holds the precompiled Qt headers shared by the widget libraries.
