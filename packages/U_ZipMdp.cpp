// ZIP container: under construction
